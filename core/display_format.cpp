// Durations and sample rates as the lists and reports show them.
#include "core/display_format.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace tovarel {

// Minutes are never carried into hours: 125 gives "02:05" and 6000 gives "100:00". The buffer is
// large enough for the minutes of any 64-bit value.
std::string formatMinutesSeconds(std::uint64_t seconds) {
    char text[48];
    std::snprintf(text, sizeof text, "%02llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                  static_cast<unsigned long long>(seconds % 60));
    return text;
}

std::string formatLength(std::uint64_t count, std::uint64_t perSecond) {
    if (perSecond == 0)
        return "--:--";
    // Integer division drops the remainder, so 100 units at 30 a second are 3 seconds, "00:03".
    return formatMinutesSeconds(count / perSecond);
}

std::string formatHoursMinutesSeconds(std::uint64_t count, std::uint64_t rate) {
    if (rate == 0)
        return "--:--:--";
    // Any length under a second, a count of 0 included, shows as one second. 3725 seconds give
    // "01:02:05".
    const std::uint64_t seconds = std::max<std::uint64_t>(count / rate, 1);
    char text[64];
    std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu", static_cast<unsigned long long>(seconds / 3600),
                  static_cast<unsigned long long>(seconds % 3600 / 60), static_cast<unsigned long long>(seconds % 60));
    return text;
}

std::string formatKilohertz(std::uint32_t rate) {
    // A fixed format ("44.1 kHz") whatever the locale: printf would write "44,1" in de_DE.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, static_cast<double>(static_cast<float>(rate) * 0.001f),
                                      std::chars_format::fixed, 1);
    // to_chars writes no terminator, so the text ends at result.ptr. With precision 1, the fixed
    // form rounds to one decimal.
    return std::string(text, result.ptr) + " kHz";
}

std::string_view formatChannels(int channels) { return channels == 1 ? "Mono" : "Stereo"; }

// The word is never made singular: 1 gives "1 Sound(s)".
std::string formatSoundCount(std::size_t count) { return std::to_string(count) + " Sound(s)"; }

} // namespace tovarel
