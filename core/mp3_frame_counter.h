// Counts the frames and samples of an MP3 stream fed in pieces of any size, as it is written.
#pragma once

#include "core/mp3_frame_header.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace tovarel {

// Frames may be split across pieces; bytes that are not a frame (junk between frames) are
// skipped one at a time until a frame header is found again.
class Mp3FrameCounter {
public:
    void feed(const std::uint8_t* data, std::size_t size);

    // The first frame's header, when one was seen.
    const std::optional<Mp3FrameHeader>& firstFrame() const { return first_; }
    std::uint64_t frames() const { return frames_; }
    std::uint64_t samples() const { return samples_; } // per channel

private:
    // Counts the frame whose 4 header bytes are at `header`; false when they are no frame header.
    bool count(const std::uint8_t* header);
    // The bytes the padding bit adds: one slot, 4 bytes in layer I and 1 in layers II and III.
    static std::size_t paddingOf(const Mp3FrameHeader& header) { return header.layer == 1 ? 4 : 1; }

    std::optional<Mp3FrameHeader> first_;
    std::uint64_t frames_ = 0;
    std::uint64_t samples_ = 0;
    std::size_t skip_ = 0;              // bytes left of the current frame
    std::array<std::uint8_t, 4> carry_{}; // the start of a header split across pieces
    std::size_t carried_ = 0;
    // The last header shape met (all but the padding bit) and what it gives.
    bool haveShape_ = false;
    std::uint32_t shape_ = 0;
    std::uint32_t samplesPerFrame_ = 0;
    std::size_t unpaddedLength_ = 0;
    std::size_t paddingLength_ = 0;
};

} // namespace tovarel
