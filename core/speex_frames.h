// Finding the frames of Speex sound data. The data holds no lengths, but the mode numbers at the
// head of each frame and of each of its layers give the frame's size in bits. Flash stores its
// Speex frames in packets, each ended by padding to a whole byte (a 0 and then ones), as its
// microphone and FLV clips carry them; data written frame after frame with no padding is read too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tovarel {

// Flash's Speex is wideband: a frame is 20 ms at 16 kHz.
inline constexpr std::uint32_t kSpeexFrameSamples = 320;

struct SpeexFrameSpan {
    std::uint64_t firstBit = 0;
    std::uint32_t bits = 0;

    bool operator==(const SpeexFrameSpan&) const = default;
};

// The frames of `data`, in order. Where a frame ends inside a byte whose last bits look like
// padding, the next frame may start at the next byte or right after the frame; the reading taken
// is one that walks the data to its end. Damaged data that no reading walks to its end yields the
// frames before the first that cannot be read.
std::vector<SpeexFrameSpan> speexFrames(const std::uint8_t* data, std::size_t size);

// One frame as a packet of its own, as a Speex encoder ends a packet: its bits from the first
// byte on, then a 0 and ones up to a whole byte. `packet` is replaced.
void speexFramePacket(const std::uint8_t* data, std::size_t size, const SpeexFrameSpan& frame,
                      std::vector<std::uint8_t>& packet);

} // namespace tovarel
