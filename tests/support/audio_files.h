// Small audio files for tests: WAV files of given samples and MP3 files made with LAME.
#pragma once

#include "tests/support/signals.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tovarel::testing {

// A 16-bit PCM WAV file of interleaved samples.
void writeWav16(const std::string& path, const Samples& interleaved, int channels, std::uint32_t rate);
// An 8-bit (unsigned) PCM WAV file.
void writeWav8(const std::string& path, const std::vector<std::uint8_t>& interleaved, int channels, std::uint32_t rate);
// Every sample of a sound file (MP3, WAV) as the program's decoding source delivers it,
// interleaved; empty when it cannot be opened.
Samples decodeSoundFile(const std::string& path);

// The 16-bit samples of raw little-endian PCM bytes.
Samples samplesFromBytes(const std::vector<std::uint8_t>& bytes);

} // namespace tovarel::testing
