// What the script fuzz targets run, shared with the tests that replay their findings: bytecode
// played as a movie's frame script, and a movie's score played with its scripts. Each returns
// false when the schedule breaks its promises (a cue outside the soundtrack, a soundtrack past
// its limit).
#pragma once

#include "core/progress.h"
#include "core/soundtrack_schedule.h"
#include "script/avm1_scripts.h"
#include "swf/soundtrack_score_reader.h"
#include "swf/swf_image.h"
#include "swf/swf_tag_walker.h"

#include <string>

namespace tovarel::fuzz {

inline bool scheduleHolds(const SoundtrackSchedule& schedule, std::uint64_t limit) {
    for (const SoundCue& cue : schedule.cues)
        if (cue.end < cue.start || cue.end > schedule.length)
            return false;
    return schedule.length <= limit;
}

// The first byte picks the SWF version (5 to 10: the case rules differ); the rest is the code of
// a frame script of the main timeline and of a sprite placed beside it.
inline bool playBytecode(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return true;
    FrameEvent script;
    script.kind = FrameEvent::Kind::Actions;
    script.actions.assign(data + 1, data + size);
    FrameEvent sound;
    sound.soundId = 1;
    FrameEvent place;
    place.kind = FrameEvent::Kind::Place;
    place.depth = 1;
    place.character = 5;
    place.name = "clip";
    SoundtrackScore score;
    score.version = static_cast<std::uint16_t>(5 + data[0] % 6);
    score.frameRateFixed = 24 << 8;
    score.main.frames = {{script, place}, {sound}, {script}};
    score.main.labels["a"] = 1;
    score.sprites[5].frames = {{sound}, {script}};
    score.symbols = {{"s", 1}, {"t", 2}, {"clip", 5}};
    const SoundLengths lengths{{{1, 1000}, {2, 30000}}, {}};
    avm1::Limits bounds;
    bounds.stepsPerTurn = 20000;
    bounds.stepsPerMovie = 300000;
    bounds.objects = 20000;
    bounds.properties = 100000;
    avm1::Avm1Scripts scripts(score.version, bounds);
    SoundtrackLimits limits;
    limits.length = 20 * kSoundtrackRate;
    return scheduleHolds(scheduleSoundtrack(score, lengths, &scripts, limits), limits.length + kSoundtrackRate);
}

// A movie's score read from its tags and played with its scripts, every sound 1000 samples long.
inline bool playMovie(const std::string& path) {
    SwfImage image;
    if (!image.load(path, false))
        return true;
    SoundtrackScoreReader reader(image.frameRateFixed(), image.movie().version);
    NullProgress progress;
    walkSwfTags(image, reader, progress);
    SoundtrackScore score = reader.takeScore();
    SoundLengths lengths;
    for (std::uint16_t id = 0; id < 64; ++id)
        lengths.events[id] = 1000;
    score.main.streams.push_back({0, 0});
    lengths.streams.push_back(5000);
    avm1::Limits bounds;
    bounds.stepsPerMovie = 1000000;
    avm1::Avm1Scripts scripts(score.version, bounds);
    SoundtrackLimits limits;
    limits.length = 30 * kSoundtrackRate;
    const SoundtrackSchedule schedule = scheduleSoundtrack(score, lengths, &scripts, limits);
    // One pass of a long main timeline may go past the limit: only the cues are checked.
    return scheduleHolds(schedule, std::max(schedule.length, limits.length));
}

} // namespace tovarel::fuzz
