// Rendering a movie's soundtrack: its sounds taken out with their timing, brought to 44.1 kHz
// stereo, placed by the score and mixed.
#include "swf/swf_soundtrack.h"

#include "audio/soundtrack_output.h"
#include "core/output_folder.h"
#include "platform/scratch_folder.h"
#include "swf/soundtrack_score_reader.h"
#include "swf/swf_extractor.h"
#include "swf/swf_image.h"
#include "swf/swf_tag_walker.h"

#include <algorithm>
#include <map>

namespace tovarel {
namespace {

constexpr std::string_view kNothingPlays =
    "nothing plays on the movie's timelines (sounds started by scripts or buttons are not played)";

} // namespace

bool SwfSoundtrack::render(const std::string& path, bool toMp3, Progress& progress) {
    startRender();
    cues_.clear();
    truncated_ = false;
    unplayed_.clear();
    const platform::ScratchFolder scratch;
    if (!scratch.valid())
        return fail(failureOf(FailureKind::CannotCreateOutput, "cannot make a folder for intermediate files", scratch.error()));

    // Every sound of the movie as a WAV file, its streams with their timing kept.
    SwfExtractor sounds;
    sounds.setOutputFolder(scratch.path());
    sounds.setKeepTiming(true);
    if (!sounds.extract(path, false, progress))
        return fail(sounds.failure());
    const std::vector<SoundElement> elements = sounds.elements();
    const std::vector<SwfSoundOrigin> origins = sounds.origins();

    // What the timelines do with them.
    SwfImage image;
    if (!image.load(path, false))
        return fail(failureOf(FailureKind::Damaged, describeSwfLoadError(image.error(), image.systemError())));
    SoundtrackScoreReader reader(image.frameRateFixed());
    walkSwfTags(image, reader, progress);
    SoundtrackScore score = reader.takeScore();
    frameRateFixed_ = score.frameRateFixed;
    frameCount_ = static_cast<std::uint32_t>(score.main.frames.size());

    // Each sound at 44.1 kHz stereo, once however often it plays.
    std::map<std::uint16_t, PreparedSound> events;
    std::vector<PreparedSound> streams;
    SoundLengths lengths;
    for (std::size_t i = 0; i < elements.size() && i < origins.size(); ++i) {
        const SwfSoundOrigin& origin = origins[i];
        if (!elements[i].written || (!origin.stream && events.contains(origin.id)))
            continue;
        // An MP3 event sound's first samples are the encoder's delay, which Flash skips.
        std::uint64_t skip = 0;
        if (!origin.stream) {
            const auto seek = reader.mp3Skips().find(origin.id);
            skip = seek != reader.mp3Skips().end() ? seek->second : 0;
        }
        PreparedSound prepared;
        int systemError = 0;
        const PrepareOutcome outcome = prepareSound(elements[i].path, skip, scratch.file("prepared-" + std::to_string(i)), prepared, systemError);
        if (const auto failure = prepareFailure(outcome, systemError))
            return fail(*failure);
        if (progress.cancelled())
            return fail(failureOf(FailureKind::Cancelled, "cancelled"));
        if (origin.stream) {
            ScoreTimeline& timeline = origin.timeline == 0 ? score.main : score.sprites[origin.timeline];
            timeline.streams.push_back({origin.firstFrame, streams.size()});
            lengths.streams.push_back(prepared.frames);
            streams.push_back(std::move(prepared));
        } else {
            lengths.events[origin.id] = prepared.frames;
            events[origin.id] = std::move(prepared);
        }
    }

    const SoundtrackSchedule schedule = scheduleSoundtrack(score, lengths);
    cues_ = schedule.cues;
    truncated_ = schedule.truncated;
    for (const auto& [id, sound] : events) {
        const bool started = std::any_of(cues_.begin(), cues_.end(), [id = id](const SoundCue& cue) { return !cue.stream && cue.id == id; });
        if (!started)
            unplayed_.push_back(id);
    }
    if (schedule.length == 0)
        return fail(failureOf(FailureKind::NoSound, std::string(kNothingPlays)));

    const auto soundOf = [&](const SoundCue& cue) -> const PreparedSound* {
        if (cue.stream)
            return cue.id < streams.size() ? &streams[cue.id] : nullptr;
        const auto found = events.find(cue.id);
        return found != events.end() ? &found->second : nullptr;
    };
    return finishRender(path, kSwfOutputFolderName, schedule, soundOf, toMp3, scratch, progress);
}

} // namespace tovarel
