// Counts the frames and samples of an MP3 stream fed in pieces.
#include "core/mp3_frame_counter.h"

#include <algorithm>

namespace tovarel {
namespace {

constexpr std::size_t kHeaderSize = 4;
constexpr std::uint8_t kPaddingBit = 0x02; // in the third header byte

// What decides a frame's length and samples, but its padding bit.
std::uint32_t shapeOf(const std::uint8_t* header) {
    return (std::uint32_t{header[0]} << 16) | (std::uint32_t{header[1]} << 8) | (header[2] & ~kPaddingBit);
}

} // namespace

bool Mp3FrameCounter::count(const std::uint8_t* header) {
    // Frames of a stream mostly share their header: the last shape's numbers save the divisions.
    const std::uint32_t shape = shapeOf(header);
    if (!haveShape_ || shape != shape_) {
        const auto parsed = parseMp3FrameHeader(header, kHeaderSize);
        if (!parsed)
            return false;
        if (!first_)
            first_ = parsed;
        haveShape_ = true;
        shape_ = shape;
        samplesPerFrame_ = parsed->samplesPerFrame;
        unpaddedLength_ = parsed->frameLength - (parsed->padded ? paddingOf(*parsed) : 0);
        paddingLength_ = paddingOf(*parsed);
    }
    ++frames_;
    samples_ += samplesPerFrame_;
    skip_ = unpaddedLength_ + ((header[2] & kPaddingBit) != 0 ? paddingLength_ : 0) - kHeaderSize;
    return true;
}

void Mp3FrameCounter::feed(const std::uint8_t* data, std::size_t size) {
    std::size_t offset = 0;
    while (offset < size) {
        if (skip_ > 0) {
            const std::size_t step = std::min(skip_, size - offset);
            skip_ -= step;
            offset += step;
            continue;
        }
        if (carried_ == 0 && size - offset >= kHeaderSize) {
            // The whole header lies in this piece: read it in place, or drop one byte and look again.
            offset += count(data + offset) ? kHeaderSize : 1;
            continue;
        }
        // Gather the four header bytes, which may come from two pieces.
        while (carried_ < carry_.size() && offset < size)
            carry_[carried_++] = data[offset++];
        if (carried_ < carry_.size())
            return;
        if (count(carry_.data())) {
            carried_ = 0;
        } else {
            // Not a frame: drop one byte and look again.
            std::copy(carry_.begin() + 1, carry_.end(), carry_.begin());
            --carried_;
        }
    }
}

} // namespace tovarel
