// Durations as the lists show them.
#include "core/time_format.h"

#include <cstdio>

namespace tovarel {

// Minutes are seconds / 60 and seconds the remainder, each padded to two digits: 3725 gives
// "62:05", and 6000 gives "100:00".
std::string formatMinutesSeconds(std::uint64_t seconds) {
    char text[48];
    std::snprintf(text, sizeof text, "%02llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                  static_cast<unsigned long long>(seconds % 60));
    return text;
}

std::string formatLength(std::uint64_t count, std::uint64_t perSecond) {
    if (perSecond == 0)
        return "--:--";
    // Truncates toward zero: 90 units at 44 a second are 2 whole seconds, "00:02".
    return formatMinutesSeconds(count / perSecond);
}

} // namespace tovarel
