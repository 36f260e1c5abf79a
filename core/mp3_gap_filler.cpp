// Making silent MP3 frames that continue a stream.
#include "core/mp3_gap_filler.h"

#include <algorithm>

namespace tovarel {
namespace {

constexpr std::size_t kHeaderSize = 4;
constexpr std::size_t kCrcSize = 2;
constexpr std::uint8_t kNoCrcBit = 0x01;   // in the second header byte: set when no CRC follows
constexpr std::uint8_t kPaddingBit = 0x02; // in the third header byte
// The most main data a Layer III frame can take from before it: main_data_begin is 9 bits.
constexpr std::size_t kMaxReservoir = 511;

// Where a frame's main data starts, from the frame's first byte; Layer I and II have none.
std::size_t mainDataStart(const Mp3FrameHeader& header, bool crc) {
    return kHeaderSize + (crc ? kCrcSize : 0) + layer3SideInfoSize(header);
}

} // namespace

void Mp3GapFiller::noteFrames(const std::uint8_t* data, std::size_t size) {
    std::size_t at = 0;
    while (size - at >= kHeaderSize) {
        const auto header = parseMp3FrameHeader(data + at, size - at);
        if (!header) {
            ++at; // bytes between frames
            continue;
        }
        if (header->frameLength > size - at)
            return;
        const std::uint8_t* frame = data + at;
        last_ = header;
        std::copy(frame, frame + kHeaderSize, lastHeader_.begin());
        if (header->layer == 3) {
            const std::size_t start = mainDataStart(*header, (frame[1] & kNoCrcBit) == 0);
            if (start < header->frameLength) {
                reservoir_.insert(reservoir_.end(), frame + start, frame + header->frameLength);
                if (reservoir_.size() > kMaxReservoir)
                    reservoir_.erase(reservoir_.begin(), reservoir_.end() - kMaxReservoir);
            }
        }
        at += header->frameLength;
    }
}

void Mp3GapFiller::appendSilentFrames(std::size_t count, std::vector<std::uint8_t>& out, bool endsGap) const {
    if (!last_ || count == 0)
        return;
    // The stream's header without padding or CRC; the rest zeros. Zero side information says
    // "no main data of its own, no spectral values": every decoder plays silence.
    std::array<std::uint8_t, 4> header = lastHeader_;
    header[1] |= kNoCrcBit;
    header[2] &= static_cast<std::uint8_t>(~kPaddingBit);
    const std::size_t length = last_->frameLength - (last_->padded ? (last_->layer == 1 ? 4 : 1) : 0);
    const std::size_t first = out.size();
    for (std::size_t i = 0; i < count; ++i) {
        out.insert(out.end(), header.begin(), header.end());
        out.resize(out.size() + length - kHeaderSize, 0);
    }
    if (!endsGap || last_->layer != 3 || reservoir_.empty())
        return;
    // Lay the reservoir into the silent frames' main data, from the last frame backwards.
    const std::size_t start = mainDataStart(*last_, false);
    if (start >= length)
        return;
    std::size_t left = reservoir_.size();
    for (std::size_t i = count; i-- > 0 && left > 0;) {
        std::uint8_t* mainData = out.data() + first + i * length + start;
        const std::size_t room = length - start;
        const std::size_t take = std::min(room, left);
        const auto end = reservoir_.begin() + static_cast<std::ptrdiff_t>(left);
        std::copy(end - static_cast<std::ptrdiff_t>(take), end, mainData + room - take);
        left -= take;
    }
}

} // namespace tovarel
