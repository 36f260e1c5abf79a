// Playing a score: onsets at the exact 8.8 frame rate, loops, in and out points, SyncStop and
// SyncNoMultiple, sprites placed late, looping and removed, streams cut with their sprite.
#include "core/soundtrack_schedule.h"
#include "tests/support/score_events.h"

#include <gtest/gtest.h>

namespace tovarel {
namespace {

constexpr std::uint16_t kTwelveAndAHalfFps = 0x0C80; // 3528 samples a frame at 44.1 kHz

using testing::placeEvent;
using testing::removeEvent;
using testing::startEvent;

ScoreTimeline timeline(std::size_t frames, const std::vector<std::pair<std::size_t, FrameEvent>>& events) {
    return testing::scoreTimeline(frames, events);
}

// start, end (in 3528-sample frames when they fall on frames) and the sound of each cue.
struct Expected {
    std::uint16_t id;
    std::uint64_t start;
    std::uint64_t end;
    bool operator==(const Expected&) const = default;
};

std::vector<Expected> cuesOf(const SoundtrackSchedule& schedule) {
    std::vector<Expected> cues;
    for (const SoundCue& cue : schedule.cues)
        cues.push_back({cue.id, cue.start, cue.end});
    return cues;
}

void PrintTo(const Expected& e, std::ostream* out) { *out << "{" << e.id << ", " << e.start << ", " << e.end << "}"; }

TEST(SoundtrackScheduleTest, EventSoundsWithTheirStyles) {
    SoundStyle loops3, loopsForever, inOut, stop, noMultiple;
    loops3.loops = 3;
    loopsForever.loops = 1000;
    inOut.inPoint = 1000;
    inOut.outPoint = 5000;
    stop.syncStop = true;
    noMultiple.syncNoMultiple = true;
    const SoundLengths lengths{{{1, 10000}, {2, 100000}, {3, 8000}}, {}};
    const struct {
        const char* what;
        ScoreTimeline main;
        std::vector<Expected> cues;
    } cases[] = {
        {"onsets at the frames' times", timeline(20, {{0, startEvent(1)}, {10, startEvent(1)}}), {{1, 0, 10000}, {1, 35280, 45280}}},
        {"three loops", timeline(20, {{2, startEvent(1, loops3)}}), {{1, 7056, 37056}}},
        {"loops stop with the main timeline", timeline(20, {{0, startEvent(1, loopsForever)}}), {{1, 0, 70560}}},
        {"in and out points", timeline(5, {{0, startEvent(1, inOut)}}), {{1, 0, 4000}}},
        {"SyncStop stops what plays", timeline(20, {{0, startEvent(2)}, {5, startEvent(2, stop)}}), {{2, 0, 17640}}},
        {"SyncNoMultiple while one plays", timeline(20, {{0, startEvent(3)}, {1, startEvent(3, noMultiple)}, {4, startEvent(3, noMultiple)}}),
         {{3, 0, 8000}, {3, 14112, 22112}}},
        {"a sound that was not produced", timeline(5, {{0, startEvent(9)}}), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SoundtrackScore score;
        score.frameRateFixed = kTwelveAndAHalfFps;
        score.main = c.main;
        const SoundtrackSchedule schedule = scheduleSoundtrack(score, lengths);
        EXPECT_EQ(cuesOf(schedule), c.cues);
        EXPECT_EQ(schedule.mainEnd, c.main.frames.size() * 3528);
    }
}

// A three-frame sprite placed in frame 5 starts sound 1 in its first frame and sound 2 in its
// third, and loops; it is removed in frame 10. Its stream is cut there; the main one plays out.
TEST(SoundtrackScheduleTest, SpritesPlacedLateLoopAndStopWhenRemoved) {
    SoundtrackScore score;
    score.frameRateFixed = kTwelveAndAHalfFps;
    score.main = timeline(12, {{5, placeEvent(1, 40)}, {10, removeEvent(1)}});
    score.main.streams.push_back({0, 0});
    score.sprites[40] = timeline(3, {{0, startEvent(1)}, {2, startEvent(2)}});
    score.sprites[40].streams.push_back({0, 1});
    const SoundLengths lengths{{{1, 100}, {2, 100}}, {60000, 60000}};
    const SoundtrackSchedule schedule = scheduleSoundtrack(score, lengths);
    const std::uint64_t f = 3528;
    EXPECT_EQ(cuesOf(schedule), (std::vector<Expected>{
                                    {0, 0, 60000},              // the main stream, not cut
                                    {1, 5 * f, 5 * f + 100},    // the sprite's first frame plays where it is placed
                                    {1, 5 * f, 8 * f},          // its stream, restarted by the loop below
                                    {2, 7 * f, 7 * f + 100},
                                    {1, 8 * f, 8 * f + 100},    // looped to its first frame
                                    {1, 8 * f, 10 * f},         // its stream again, cut by the removal
                                }));
    for (const SoundCue& cue : schedule.cues)
        EXPECT_EQ(cue.timeline, cue.stream && cue.id == 0 ? 0 : 40);
    EXPECT_EQ(schedule.length, 60000u);
}

// A viewer watches the whole main timeline: a 100-frame movie at 12.5 fps whose last sound stops
// at 6.8 s lasts 8 s, its trailing silence included; a sound that plays on past the last frame
// makes it longer; a movie where nothing plays has no soundtrack at all.
TEST(SoundtrackScheduleTest, ASoundtrackLastsOnePassOfTheMainTimelineAtLeast) {
    const std::uint64_t f = 3528;
    SoundtrackScore score;
    score.frameRateFixed = kTwelveAndAHalfFps;
    score.main = timeline(100, {{80, startEvent(1)}});
    const std::uint64_t sixPointEight = 6 * 44100 + 8 * 4410;
    EXPECT_EQ(scheduleSoundtrack(score, {{{1, sixPointEight - 80 * f}}, {}}).length, 100 * f) << "8 s";
    EXPECT_EQ(scheduleSoundtrack(score, {{{1, 30 * f}}, {}}).length, 110 * f) << "the sound plays on";
    score.main = timeline(100, {});
    EXPECT_EQ(scheduleSoundtrack(score, {{{1, 30 * f}}, {}}).length, 0u) << "nothing plays";
}

TEST(SoundtrackScheduleTest, NestedSpritesAndWhatALoopTakesAway) {
    // Sprite 50 (two frames) places sprite 60 in its second frame: when 50 loops, 60 goes.
    SoundtrackScore score;
    score.frameRateFixed = 0x0100; // a frame a second
    score.main = timeline(6, {{0, placeEvent(1, 50)}});
    score.sprites[50] = timeline(2, {{1, placeEvent(3, 60)}});
    score.sprites[60] = timeline(1, {});
    score.sprites[60].streams.push_back({0, 0});
    const SoundtrackSchedule schedule = scheduleSoundtrack(score, {{}, {1000000}});
    EXPECT_EQ(cuesOf(schedule), (std::vector<Expected>{{0, 44100, 88200}, {0, 132300, 176400}, {0, 220500, 264600}}));
}

TEST(SoundtrackScheduleTest, FrameTimesAtExactRates) {
    EXPECT_EQ(frameStart(kTwelveAndAHalfFps, 25), 88200u) << "two seconds";
    EXPECT_EQ(frameStart(0x1800, 24), 44100u);
    EXPECT_EQ(frameStart(0x1DF8, 30), 44145u) << "29.97 fps, stored as 29.96875";
    EXPECT_EQ(frameStart(0, 12), 44100u) << "no frame rate: 12 fps";
}

} // namespace
} // namespace tovarel
