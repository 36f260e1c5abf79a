// Walking Speex frames by the sizes their modes give.
#include "core/speex_frames.h"

#include "core/bit_reader.h"

#include <array>
#include <optional>
#include <unordered_set>

namespace tovarel {
namespace {

// A frame starts with its narrowband layer: a 0 bit, a 4-bit mode, the mode's parameters. Its
// size in bits, header included, by mode; modes 9 to 15 are signals or reserved, not frames.
constexpr std::array<std::uint32_t, 9> kNarrowbandLayerBits = {5, 43, 119, 160, 220, 300, 364, 492, 79};
// Each higher band (wideband, then ultra-wideband) adds a layer: a 1 bit, a 3-bit mode, the
// mode's parameters. Its size in bits, header included, by mode; modes 5 to 7 are not defined.
constexpr std::array<std::uint32_t, 5> kHighBandLayerBits = {4, 36, 112, 192, 352};
constexpr unsigned kMaxHighBandLayers = 2;

class FrameWalk {
public:
    FrameWalk(const std::uint8_t* data, std::size_t size) : bits_(data, size), total_(std::uint64_t{size} * 8) {}

    std::vector<SpeexFrameSpan> frames();

private:
    struct Step {
        SpeexFrameSpan frame;
        std::array<std::uint64_t, 2> next{}; // where the following frame may start, likelier first
        unsigned count = 0;
        unsigned tried = 0;
    };

    std::uint32_t bitsAt(std::uint64_t position, unsigned count) {
        bits_.seekBit(position);
        return bits_.readBits(count);
    }
    // The size of the frame at `position`, when one starts there and fits in the data.
    std::optional<std::uint32_t> frameBitsAt(std::uint64_t position);
    // True when the `count` bits at `position` are a packet's padding: a 0 and then ones.
    bool isPadding(std::uint64_t position, unsigned count) {
        return bitsAt(position, count) == (1u << (count - 1)) - 1;
    }
    // True at the end of the data, or in its last byte when the rest is padding or zeros.
    bool endsAt(std::uint64_t position) {
        const std::uint64_t left = total_ - position;
        if (left == 0)
            return true;
        if (left >= 8)
            return false;
        const auto count = static_cast<unsigned>(left);
        return isPadding(position, count) || bitsAt(position, count) == 0;
    }
    Step stepAfter(const SpeexFrameSpan& frame);
    static std::vector<SpeexFrameSpan> framesOf(const std::vector<Step>& path);

    BitReader bits_;
    std::uint64_t total_;
};

std::optional<std::uint32_t> FrameWalk::frameBitsAt(std::uint64_t position) {
    if (total_ - position < 5 || bitsAt(position, 1) != 0)
        return std::nullopt;
    const std::uint32_t mode = bitsAt(position + 1, 4);
    if (mode >= kNarrowbandLayerBits.size())
        return std::nullopt;
    std::uint64_t end = position + kNarrowbandLayerBits[mode];
    if (end > total_)
        return std::nullopt;
    for (unsigned layers = 0; total_ - end >= 4 && bitsAt(end, 1) == 1; ++layers) {
        const std::uint32_t highMode = bitsAt(end + 1, 3);
        if (layers == kMaxHighBandLayers || highMode >= kHighBandLayerBits.size())
            return std::nullopt;
        end += kHighBandLayerBits[highMode];
        if (end > total_)
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(end - position);
}

FrameWalk::Step FrameWalk::stepAfter(const SpeexFrameSpan& frame) {
    Step step;
    step.frame = frame;
    const std::uint64_t end = frame.firstBit + frame.bits;
    const auto rest = static_cast<unsigned>((8 - end % 8) % 8); // bits to the byte's end
    const std::uint64_t nextByte = end + rest;
    if (rest == 0 || nextByte > total_ || !isPadding(end, rest)) {
        step.next[step.count++] = end;
    } else if (rest >= 3) {
        // "011…" cannot start a frame (its mode would be 12 or more): padding for sure.
        step.next[step.count++] = nextByte;
    } else {
        // "0" or "01" may be padding or the start of the next frame.
        step.next[step.count++] = end;
        step.next[step.count++] = nextByte;
    }
    return step;
}

std::vector<SpeexFrameSpan> FrameWalk::framesOf(const std::vector<Step>& path) {
    std::vector<SpeexFrameSpan> frames;
    frames.reserve(path.size());
    for (const Step& step : path)
        frames.push_back(step.frame);
    return frames;
}

// A depth-first search for a reading that reaches the end; a start that led nowhere once is never
// walked again, so each position is read at most once.
std::vector<SpeexFrameSpan> FrameWalk::frames() {
    std::vector<Step> path;
    std::unordered_set<std::uint64_t> deadEnds;
    std::optional<std::vector<SpeexFrameSpan>> firstReading; // up to the first frame that failed
    std::uint64_t position = 0;
    for (;;) {
        if (endsAt(position))
            return framesOf(path);
        const auto bits = deadEnds.contains(position) ? std::nullopt : frameBitsAt(position);
        if (bits) {
            path.push_back(stepAfter(SpeexFrameSpan{position, *bits}));
            position = path.back().next[0];
            continue;
        }
        if (!firstReading)
            firstReading = framesOf(path);
        deadEnds.insert(position);
        for (;;) {
            if (path.empty())
                return *firstReading;
            Step& last = path.back();
            if (++last.tried < last.count) {
                position = last.next[last.tried];
                break;
            }
            deadEnds.insert(last.frame.firstBit);
            path.pop_back();
        }
    }
}

} // namespace

std::vector<SpeexFrameSpan> speexFrames(const std::uint8_t* data, std::size_t size) {
    return FrameWalk(data, size).frames();
}

void speexFramePacket(const std::uint8_t* data, std::size_t size, const SpeexFrameSpan& frame,
                      std::vector<std::uint8_t>& packet) {
    packet.assign((std::size_t{frame.bits} + 7) / 8, 0);
    BitReader bits(data, size);
    bits.seekBit(frame.firstBit);
    std::uint32_t left = frame.bits;
    std::size_t out = 0;
    for (; left >= 8; left -= 8)
        packet[out++] = static_cast<std::uint8_t>(bits.readBits(8));
    if (left > 0) {
        const unsigned padding = 8 - left;
        packet[out] = static_cast<std::uint8_t>((bits.readBits(left) << padding) | ((1u << (padding - 1)) - 1));
    }
}

} // namespace tovarel
