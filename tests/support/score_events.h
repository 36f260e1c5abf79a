// Scores written by hand for tests of the soundtrack player: frame events and timelines.
#pragma once

#include "core/soundtrack_schedule.h"
#include "core/soundtrack_score.h"

#include <gtest/gtest.h>

#include <ostream>

#include <utility>
#include <vector>

namespace tovarel::testing {

inline FrameEvent startEvent(std::uint16_t id, SoundStyle style = {}) {
    FrameEvent event;
    event.soundId = id;
    event.style = std::move(style);
    return event;
}

inline FrameEvent placeEvent(std::uint16_t depth, std::uint16_t character) {
    FrameEvent event;
    event.kind = FrameEvent::Kind::Place;
    event.depth = depth;
    event.character = character;
    return event;
}

inline FrameEvent removeEvent(std::uint16_t depth) {
    FrameEvent event;
    event.kind = FrameEvent::Kind::Remove;
    event.depth = depth;
    return event;
}

// A timeline of `frames` frames with the given events in the given frames.
inline ScoreTimeline scoreTimeline(std::size_t frames, const std::vector<std::pair<std::size_t, FrameEvent>>& events) {
    ScoreTimeline result;
    result.frames.resize(frames);
    for (const auto& [frame, event] : events)
        result.frames[frame].push_back(event);
    return result;
}

// A cue as tests compare them: the sound, and where it starts and ends.
struct Played {
    std::uint16_t id;
    std::uint64_t start, end;
    bool operator==(const Played&) const = default;
};

inline void PrintTo(const Played& p, std::ostream* out) { *out << "{" << p.id << ", " << p.start << ", " << p.end << "}"; }

// A soundtrack played with a movie's scripts, and what they did not understand.
struct Playing {
    SoundtrackSchedule schedule;
    std::size_t notUnderstood = 0;
    std::vector<Played> played() const {
        std::vector<Played> cues;
        for (const SoundCue& cue : schedule.cues)
            cues.push_back({cue.id, cue.start, cue.end});
        return cues;
    }
};

// A soundtrack whose cues are all started by scripts, each understood: these cues, this long.
inline void expectScriptCues(const Playing& run, const std::vector<Played>& played, std::uint64_t length) {
    EXPECT_EQ(run.played(), played);
    EXPECT_EQ(run.schedule.length, length);
    for (const SoundCue& cue : run.schedule.cues)
        EXPECT_TRUE(cue.script);
    EXPECT_EQ(run.notUnderstood, 0u);
}

} // namespace tovarel::testing
