// MP3 frames for test movies: PCM encoded with LAME, and the encoded stream split into frames.
#pragma once

#include "tests/support/signals.h"

#include <cstdint>
#include <vector>

namespace tovarel::testing {

using Bytes = std::vector<std::uint8_t>;

// Encodes interleaved samples (mono when `channels` is 1) as constant-bitrate MP3 without tag
// or information frame.
Bytes encodeMp3(const Samples& samples, std::uint32_t rate, int channels, int kbps);

// The frames of an MP3 stream, in order; stops at the first byte that is not a frame header.
std::vector<Bytes> splitMp3Frames(const Bytes& stream);

} // namespace tovarel::testing
