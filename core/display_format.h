// Durations and sample rates as the lists and reports show them.
#pragma once

#include <cstdint>
#include <cstddef>
#include <string>
#include <string_view>

namespace tovarel {

// Whole seconds as "MM:SS" ("%02d:%02d"; minutes grow past two digits when needed).
std::string formatMinutesSeconds(std::uint64_t seconds);

// Length of `count` units at `perSecond` units a second as "MM:SS", or "--:--" when the rate is 0.
std::string formatLength(std::uint64_t count, std::uint64_t perSecond);

// Length of `count` samples at `rate` a second as "HH:MM:SS", at least one second; "--:--:--" when
// the rate is 0.
std::string formatHoursMinutesSeconds(std::uint64_t count, std::uint64_t rate);

// A sample rate in kHz with one decimal, computed in single precision as the lists always have:
// 44100 gives "44.1 kHz", 22050 gives "22.1 kHz", 11025 gives "11.0 kHz".
std::string formatKilohertz(std::uint32_t rate);

// "Mono" for one channel, "Stereo" otherwise.
std::string_view formatChannels(int channels);

// "%d Sound(s)": how many sounds a conversion produced.
std::string formatSoundCount(std::size_t count);

} // namespace tovarel
