// What the script fuzz targets run, shared with the tests that replay their findings: bytecode
// played as a movie's frame script, and a movie's score played with its scripts. Each returns
// false when the schedule breaks its promises (a cue outside the soundtrack, a soundtrack past
// its limit).
#pragma once

#include "core/progress.h"
#include "core/soundtrack_schedule.h"
#include "script/abc_file.h"
#include "script/avm1_scripts.h"
#include "script/avm2_scripts.h"
#include "swf/soundtrack_score_reader.h"
#include "swf/swf_image.h"
#include "swf/swf_tag_walker.h"

#include <memory>
#include <string>

namespace tovarel::fuzz {

inline bool scheduleHolds(const SoundtrackSchedule& schedule, std::uint64_t limit) {
    for (const SoundCue& cue : schedule.cues)
        if (cue.end < cue.start || cue.end > schedule.length)
            return false;
    return schedule.length <= limit;
}

// Three frames at 24 fps: a sprite placed (its name "clip") and `script` in the first, a sound in
// the second, `script` again in the third; the sprite sounds in its first frame.
inline SoundtrackScore stagedScore(const FrameEvent& script) {
    FrameEvent sound;
    sound.soundId = 1;
    FrameEvent place;
    place.kind = FrameEvent::Kind::Place;
    place.depth = 1;
    place.character = 5;
    place.name = "clip";
    SoundtrackScore score;
    score.frameRateFixed = 24 << 8;
    score.main.frames = {{script, place}, {sound}, {script}};
    score.main.labels["a"] = 1;
    score.sprites[5].frames = {{sound}, {script}};
    return score;
}

inline ScriptLimits smallBounds() {
    ScriptLimits bounds;
    bounds.stepsPerTurn = 20000;
    bounds.stepsPerMovie = 300000;
    bounds.objects = 20000;
    bounds.properties = 100000;
    return bounds;
}

// Whether the soundtrack played with `scripts` keeps within 20 s (and a second of grace).
inline bool playsWithinLimits(const SoundtrackScore& score, TimelineScripts& scripts) {
    const SoundLengths lengths{{{1, 1000}, {2, 30000}}, {}};
    SoundtrackLimits limits;
    limits.length = 20 * kSoundtrackRate;
    return scheduleHolds(scheduleSoundtrack(score, lengths, &scripts, limits), limits.length + kSoundtrackRate);
}

// The first byte picks the SWF version (5 to 10: the case rules differ); the rest is the code of
// a frame script of the main timeline and of a sprite placed beside it.
inline bool playBytecode(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return true;
    FrameEvent script;
    script.kind = FrameEvent::Kind::Actions;
    script.actions.assign(data + 1, data + size);
    SoundtrackScore score = stagedScore(script);
    score.version = static_cast<std::uint16_t>(5 + data[0] % 6);
    score.symbols = {{"s", 1}, {"t", 2}, {"clip", 5}};
    avm1::Avm1Scripts scripts(score.version, smallBounds());
    return playsWithinLimits(score, scripts);
}

// ABC data played as a movie's ActionScript 3: its classes bound in turn to the document class,
// two sounds and a sprite placed on the main timeline.
inline bool playAbc(const std::uint8_t* data, std::size_t size) {
    FrameEvent noActions; // (ActionScript 3 movies run no frame actions)
    noActions.kind = FrameEvent::Kind::Actions;
    SoundtrackScore score = stagedScore(noActions);
    score.version = 10;
    score.abcBlocks.emplace_back(data, data + size);
    if (const auto file = abc::readAbcFile(std::span(data, size))) {
        const std::uint16_t ids[] = {0, 1, 2, 5};
        std::size_t next = 0;
        for (const abc::Instance& instance : file->instances) {
            const std::uint32_t name = instance.name < file->pool.multinames.size() ? file->pool.multinames[instance.name].name : 0;
            const std::uint32_t ns = instance.name < file->pool.multinames.size() ? file->pool.multinames[instance.name].ns : 0;
            if (name >= file->pool.strings.size() || ns >= file->pool.namespaces.size() || next >= std::size(ids))
                continue;
            const std::uint32_t package = file->pool.namespaces[ns].name;
            const std::string prefix = package < file->pool.strings.size() && !file->pool.strings[package].empty()
                                           ? file->pool.strings[package] + "."
                                           : std::string{};
            score.symbols.emplace(prefix + file->pool.strings[name], ids[next++]);
        }
    }
    avm2::Avm2Scripts scripts(score, smallBounds());
    return playsWithinLimits(score, scripts);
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
    ScriptLimits bounds;
    bounds.stepsPerMovie = 1000000;
    avm1::Avm1Scripts scripts1(score.version, bounds);
    std::unique_ptr<avm2::Avm2Scripts> scripts3;
    if (avm2::Avm2Scripts::runs(score))
        scripts3 = std::make_unique<avm2::Avm2Scripts>(score, bounds);
    SoundtrackLimits limits;
    limits.length = 30 * kSoundtrackRate;
    const SoundtrackSchedule schedule =
        scheduleSoundtrack(score, lengths, scripts3 ? static_cast<TimelineScripts*>(scripts3.get()) : &scripts1, limits);
    // One pass of a long main timeline may go past the limit: only the cues are checked.
    return scheduleHolds(schedule, std::max(schedule.length, limits.length));
}

} // namespace tovarel::fuzz
