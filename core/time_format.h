// Durations as the lists show them.
#pragma once

#include <cstdint>
#include <string>

namespace tovarel {

// Whole seconds as "MM:SS" ("%02d:%02d"; minutes grow past two digits when needed).
std::string formatMinutesSeconds(std::uint64_t seconds);

// Length of `count` units at `perSecond` units a second as "MM:SS", or "--:--" when the rate is 0.
std::string formatLength(std::uint64_t count, std::uint64_t perSecond);

} // namespace tovarel
