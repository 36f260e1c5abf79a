// Durations and sample rates as the lists show them.
#include "core/display_format.h"

#include <gtest/gtest.h>

namespace tovarel {
namespace {

TEST(DisplayFormatTest, LengthInMinutesAndSeconds) {
    const struct {
        std::uint64_t count, perSecond;
        const char* text;
    } cases[] = {
        {0, 24, "00:00"},   {119, 1, "01:59"}, {120, 1, "02:00"},  {3611, 30, "02:00"},
        {100, 24, "00:04"}, // whole seconds, truncated
        {6000, 1, "100:00"}, // minutes grow past two digits
        {10, 0, "--:--"},   // a movie whose frame rate is below 1.0
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatLength(c.count, c.perSecond), c.text) << c.count << "/" << c.perSecond;
}

TEST(DisplayFormatTest, LengthInHoursMinutesAndSeconds) {
    const struct {
        std::uint64_t count, rate;
        const char* text;
    } cases[] = {
        {44100 * 75, 44100, "00:01:15"},
        {1000, 22050, "00:00:01"}, // shorter than a second shows one second
        {0, 11025, "00:00:01"},
        {3600ull * 8000 + 8000 * 61, 8000, "01:01:01"},
        {100ull * 3600 * 5512, 5512, "100:00:00"},
        {1000, 0, "--:--:--"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatHoursMinutesSeconds(c.count, c.rate), c.text) << c.count << "/" << c.rate;
}

TEST(DisplayFormatTest, KilohertzInSinglePrecision) {
    const struct {
        std::uint32_t rate;
        const char* text;
    } cases[] = {{44100, "44.1 kHz"}, {22050, "22.1 kHz"}, {11025, "11.0 kHz"}, {5512, "5.5 kHz"}, {48000, "48.0 kHz"}, {0, "0.0 kHz"}};
    for (const auto& c : cases)
        EXPECT_EQ(formatKilohertz(c.rate), c.text) << c.rate;
}

} // namespace
} // namespace tovarel
