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
    std::optional<Mp3FrameHeader> first_;
    std::uint64_t frames_ = 0;
    std::uint64_t samples_ = 0;
    std::size_t skip_ = 0;              // bytes left of the current frame
    std::array<std::uint8_t, 4> carry_{}; // the start of a header split across pieces
    std::size_t carried_ = 0;
};

} // namespace tovarel
