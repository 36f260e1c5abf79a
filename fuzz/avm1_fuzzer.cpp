// Fuzz target: ActionScript 1/2 bytecode run as a movie's frame script and as a placed sprite's,
// the first byte choosing the SWF version (case rules differ): whatever the code does, the
// machine stays within its bounds and every cue lies within the soundtrack.
#include "core/soundtrack_schedule.h"
#include "script/avm1_scripts.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tovarel;
    if (size < 1)
        return 0;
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
    const SoundtrackSchedule schedule = scheduleSoundtrack(score, lengths, &scripts, limits);
    for (const SoundCue& cue : schedule.cues)
        if (cue.end < cue.start || cue.end > schedule.length)
            std::abort();
    if (schedule.length > limits.length + kSoundtrackRate)
        std::abort();
    return 0;
}
