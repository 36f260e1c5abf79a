// Where silence belongs: the tally of an SWF stream's blocks against its frames, and FLV
// timestamps.
#include "core/stream_timing.h"

#include <gtest/gtest.h>

#include <vector>

namespace tovarel {
namespace {

// Each entry is one frame of the timeline: the samples of its block, or 0 for a frame without one.
// The silences are those owed before each block, in order.
TEST(StreamTimingTest, StreamBlocksAgainstFrames) {
    const struct {
        const char* what;
        std::uint16_t frameRateFixed;
        std::uint32_t sampleRate;
        std::vector<std::uint64_t> frames;
        std::vector<std::uint64_t> silences;
    } cases[] = {
        // 12 fps at 22050 Hz is 1837.5 samples a frame; MP3 blocks of 3 or 4 frames of 576 run
        // around it, a little early or late, and are never a gap.
        {"a block every frame", 0x0C00, 22050, {1728, 1728, 1728, 1728, 2304, 1728, 1728, 1728, 1728, 2304}, std::vector<std::uint64_t>(10, 0)},
        {"blocks clumped into alternate frames", 0x0C00, 22050, {3675, 0, 3675, 0, 3675, 0, 3675}, {0, 0, 0, 0}},
        {"a real gap of ten frames", 0x0C00, 22050,
         {1838, 1837, 1838, 1837, 1838, 1837, 1838, 1837, 1838, 1837, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1838},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 18375}},
        // 12.5 fps (0x0C80) at 44100 Hz is 3528 samples a frame.
        {"12.5 frames a second", 0x0C80, 44100, {3528, 3528, 3528, 3528, 3528, 0, 0, 0, 3528}, {0, 0, 0, 0, 0, 10584}},
        {"samples running short within a frame that has a block", 0x0C80, 44100, {3000, 3000, 3000, 3000}, {0, 0, 0, 0}},
        {"frames before the first block do not count", 0x0C80, 44100, {0, 0, 0, 3528, 3528}, {0, 0}},
        {"a gap after clumped blocks counts from what was left", 0x0C80, 44100, {7056, 0, 0, 0, 3528}, {0, 7056}},
        {"no frame rate: no gaps", 0, 44100, {3528, 0, 0, 3528}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StreamBlockTiming timing(c.frameRateFixed);
        std::vector<std::uint64_t> silences;
        for (const std::uint64_t samples : c.frames) {
            if (samples > 0) {
                const std::uint64_t silence = timing.silenceBeforeBlock(c.sampleRate);
                silences.push_back(silence);
                timing.wrote(silence + samples);
            }
            timing.frameShown();
        }
        EXPECT_EQ(silences, c.silences);
    }
}

TEST(StreamTimingTest, TagTimestamps) {
    const struct {
        const char* what;
        std::vector<std::uint32_t> milliseconds; // each tag 20 ms: 160 samples at 8 kHz
        std::vector<std::uint64_t> silences;
    } cases[] = {
        {"tags back to back", {0, 20, 40, 60, 80}, {0, 0, 0, 0, 0}},
        {"timestamps rounded either way", {0, 21, 39, 61, 82}, {0, 0, 0, 0, 0}},
        {"the microphone silent for most of a second", {0, 20, 40, 1000, 1020}, {0, 0, 0, 7520, 0}},
        {"a recording that does not start at 0", {5000, 5020, 6000}, {0, 0, 7680}},
        {"a timestamp going back", {1000, 1020, 0, 1060}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TimestampTiming timing;
        std::vector<std::uint64_t> silences;
        for (const std::uint32_t ms : c.milliseconds) {
            const std::uint64_t silence = timing.silenceBeforeTag(ms, 8000);
            silences.push_back(silence);
            timing.wrote(silence + 160);
        }
        EXPECT_EQ(silences, c.silences);
    }
}

} // namespace
} // namespace tovarel
