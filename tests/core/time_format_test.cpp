// Durations as the lists show them.
#include "core/time_format.h"

#include <gtest/gtest.h>

namespace tovarel {
namespace {

TEST(TimeFormatTest, LengthInMinutesAndSeconds) {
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

} // namespace
} // namespace tovarel
