// The Info frame a gapless MP3 file starts with: an MPEG Layer III frame of silence whose side
// information is all zeros, carrying the Xing header (the audio frames and bytes that follow) and
// LAME's extension with the encoder delay and padding. Decoders that know it (FFmpeg, foobar2000,
// Apple's) skip the delay plus their own 529 samples at the start and the padding at the end.
#pragma once

#include "core/mp3_frame_header.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tovarel {

struct Mp3InfoFacts {
    std::uint32_t frames = 0;  // audio frames after it
    std::uint32_t bytes = 0;   // of the whole file, this frame included
    std::uint32_t delay = 0;   // encoder delay
    std::uint32_t padding = 0;
    bool hasTrim = false;      // a LAME extension states delay and padding
};

// An Info frame of the version, rate and channels of `like` (a Layer III frame), at the lowest
// bitrate whose frame holds it; delay and padding are cut to 12 bits.
std::vector<std::uint8_t> mp3InfoFrame(const Mp3FrameHeader& like, const Mp3InfoFacts& facts);

// The facts of the Info (or Xing) frame at `data`; none when the bytes start no such frame.
std::optional<Mp3InfoFacts> readMp3InfoFrame(const std::uint8_t* data, std::size_t size);

} // namespace tovarel
