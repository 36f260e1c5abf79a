// Scores written by hand for tests of the soundtrack player: frame events and timelines.
#pragma once

#include "core/soundtrack_score.h"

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

} // namespace tovarel::testing
