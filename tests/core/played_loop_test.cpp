// Where a movie's loop of a sound lies in a file of it.
#include "core/played_loop.h"

#include <gtest/gtest.h>

namespace tovarel {
namespace {

TEST(PlayedLoopTest, InAndOutPointsBecomeTheFilesFrames) {
    const struct {
        PlayedLoop loop;
        std::uint32_t rate;
        std::uint64_t offset, frames;
        std::optional<LoopFrames> expected;
    } cases[] = {
        // The whole sound, three times.
        {{0, std::nullopt, 3}, 22050, 0, 22050, LoopFrames{0, 22049, 3}},
        // 44.1 kHz points at 22.05 kHz: halved.
        {{4410, 39690, 999}, 22050, 0, 22050, LoopFrames{2205, 19844, 999}},
        // The file keeps an MP3 sound's seek before where the playing starts.
        {{4410, 39690, 2}, 44100, 1105, 60000, LoopFrames{5515, 40794, 2}},
        // An out-point past the end stops at it; an in-point past it leaves no loop.
        {{0, 99999, 2}, 11025, 0, 5000, LoopFrames{0, 4999, 2}},
        {{44100, std::nullopt, 2}, 11025, 0, 5000, std::nullopt},
        {{100, 100, 2}, 44100, 0, 5000, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(loopFrames(c.loop, c.rate, c.offset, c.frames), c.expected) << c.loop.inPoint44 << " at " << c.rate;
}

} // namespace
} // namespace tovarel
