// Deterministic test signals: tones, chimes, melodies and noise as 16-bit samples.
#pragma once

#include <cstdint>
#include <vector>

namespace tovarel::testing {

using Samples = std::vector<std::int16_t>;

// A sine tone at `amplitude` (of full scale, 0 to 1).
Samples tone(double frequency, double seconds, std::uint32_t rate, double amplitude = 0.5);
// A bell-like note: a few inharmonic partials that die away.
Samples chime(double frequency, double seconds, std::uint32_t rate);
// A short tune of plucked notes, `notes` given as MIDI note numbers, each `noteSeconds` long.
Samples melody(const std::vector<int>& notes, double noteSeconds, std::uint32_t rate);
// Interleaves two channels of equal length.
Samples interleave(const Samples& left, const Samples& right);
// Samples as little-endian bytes.
std::vector<std::uint8_t> littleEndianBytes(const Samples& samples);

} // namespace tovarel::testing
