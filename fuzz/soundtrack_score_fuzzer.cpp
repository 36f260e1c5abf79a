// Fuzz target: a movie's soundtrack score read from its tags and played with its scripts, every
// sound 1000 samples long: whatever the tags, the schedule stays within its bounds and every cue
// within the soundtrack.
#include "core/soundtrack_schedule.h"
#include "fuzz/fuzz_files.h"
#include "script/avm1_scripts.h"
#include "swf/soundtrack_score_reader.h"
#include "swf/swf_image.h"
#include "swf/swf_tag_walker.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tovarel;
    const std::string path = fuzz::writeInput(data, size, "movie.swf");
    SwfImage image;
    if (image.load(path, false)) {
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
        for (const SoundCue& cue : schedule.cues)
            if (cue.end < cue.start || cue.end > schedule.length)
                std::abort();
    }
    fuzz::emptyWorkFolder();
    return 0;
}
