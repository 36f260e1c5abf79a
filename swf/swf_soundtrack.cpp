// Rendering a movie's soundtrack: its sounds decoded once each, with their timing, brought to
// 44.1 kHz stereo, placed by the score and mixed straight into the target file.
#include "swf/swf_soundtrack.h"

#include "audio/prepared_sound.h"
#include "audio/sound_writer.h"
#include "audio/soundtrack_output.h"
#include "platform/scratch_folder.h"
#include "script/avm1_scripts.h"
#include "script/avm2_scripts.h"
#include "swf/soundtrack_score_reader.h"
#include "swf/swf_catalogue.h"
#include "swf/swf_image.h"
#include "swf/swf_sound_reading.h"
#include "swf/swf_tag_walker.h"

#include <algorithm>
#include <map>
#include <memory>

namespace tovarel {
namespace {

// The status while the image loads; the next one stands for both the tag walk and the decoding of
// the sounds, each a phase of its own.
constexpr std::string_view kLoadingSwf = "Loading SWF...";
constexpr std::string_view kDecodingSwf = "Decoding SWF...";
// The message of the NoSound failure, given when the schedule comes to no length at all.
constexpr std::string_view kNothingPlays =
    "nothing plays on the movie's timelines or from its scripts (sounds started by buttons or keys are not played)";

// Reads the catalogue and the score in one walk of the tags.
class BothReaders final : public SwfSoundTagHandler {
public:
    BothReaders(SwfCatalogue& catalogue, SoundtrackScoreReader& score) : catalogue_(catalogue), score_(score) {}
    void defineSound(std::span<const std::uint8_t> tag) override {
        catalogue_.defineSound(tag);
        score_.defineSound(tag);
    }
    // Stream heads and blocks go to the catalogue alone; the score reader is given only the other
    // kinds of tag.
    void streamHead(std::span<const std::uint8_t> tag) override { catalogue_.streamHead(tag); }
    void streamBlock(std::span<const std::uint8_t> tag) override { catalogue_.streamBlock(tag); }
    void enterSprite(std::uint16_t id) override {
        catalogue_.enterSprite(id);
        score_.enterSprite(id);
    }
    void leaveSprite() override {
        catalogue_.leaveSprite();
        score_.leaveSprite();
    }
    void showFrame() override {
        catalogue_.showFrame();
        score_.showFrame();
    }
    void otherTag(SwfTag type, std::span<const std::uint8_t> tag) override {
        catalogue_.otherTag(type, tag);
        score_.otherTag(type, tag);
    }
    // Neither reader writes files, so nothing here ends the walk; a cancel is looked at once the
    // walk returns.
    bool stopped() const override { return false; }

private:
    SwfCatalogue& catalogue_;
    SoundtrackScoreReader& score_;
};

// What preparing a sound came to: its file, or a failure of the whole soundtrack.
std::optional<Failure> prepareFailure(WriteProblem problem, const PreparedSink& sink, int systemError) {
    // Turns a preparation problem into the failure of the whole render; NoDecoder and
    // DecodingFailed never get here, as the loop skips those sounds first.
    switch (problem) {
    case WriteProblem::None: return std::nullopt;
    case WriteProblem::Cancelled: return failureOf(FailureKind::Cancelled, "cancelled");
    case WriteProblem::StorageFailed:
        // A storage failure caused by the sink's missing converter falls out of the switch and is
        // reported as a decoding failure, not a write failure.
        if (sink.converterMissing())
            break;
        return failureOf(FailureKind::WriteFailed, "cannot write intermediate files", systemError);
    case WriteProblem::LibraryUnavailable: return failureOf(FailureKind::DecodingFailed, "the decoding library cannot be started");
    default: break;
    }
    return failureOf(FailureKind::DecodingFailed, "a sound could not be decoded");
}

} // namespace

// Loads the image, reads catalogue and score in one walk, decodes each sound once to a scratch
// file, schedules what plays, then mixes into the output; the image bytes stay loaded until every
// sound is decoded.
JobResult renderSwfSoundtrack(const std::string& path, const ConversionRequest& request, Progress& progress) {
    JobResult result;
    result.facts.kind = SourceKind::Swf;
    // Every early return goes through here, so the facts gathered so far travel with the failure.
    const auto fail = [&result](Failure failure) {
        result.failure = std::move(failure);
        return result;
    };
    progress.resetPhase();
    progress.setStatus(kLoadingSwf);
    SwfImage image;
    if (!image.load(path, false))
        return fail(swfLoadFailure(image.error(), image.systemError()));
    result.facts.movie = image.movie();
    result.facts.version = image.movie().version;
    result.facts.compression = image.compression();
    result.facts.frameRateFixed = image.frameRateFixed();
    // The movie facts are filled in first, so a request without an output place still reports
    // them.
    if (!request.outputBase)
        return fail(request.placeFailure);

    // The sounds and what the timelines do with them.
    progress.beginPhase(image.length(), kDecodingSwf);
    SwfCatalogue catalogue(image.data());
    SoundtrackScoreReader reader(image.frameRateFixed(), image.movie().version);
    BothReaders both(catalogue, reader);
    walkSwfTags(image, both, progress);
    // Run after the walk, so a stream still open when the tags end is finished before the sounds
    // are listed.
    catalogue.closeStream();
    if (progress.cancelled())
        return fail(failureOf(FailureKind::Cancelled, "cancelled"));
    SoundtrackScore score = reader.takeScore();
    SoundtrackFacts soundtrack;
    // The length of the main timeline alone; sprite frames are not counted.
    soundtrack.frameCount = static_cast<std::uint32_t>(score.main.frames.size());

    // Each sound at 44.1 kHz stereo, once however often it plays; a stream with its timing.
    const platform::ScratchFolder scratch;
    if (!scratch.valid())
        return fail(failureOf(FailureKind::CannotCreateOutput, "cannot make a folder for intermediate files", scratch.error()));
    // In the order the movie completes its sounds, as the score numbers its streams.
    std::vector<const SwfSound*> sounds;
    std::uint64_t total = 0;
    // Sounds with numberOnly set are neither decoded nor counted in the bytes the decoding phase
    // runs over.
    for (const SwfSound& sound : catalogue.sounds()) {
        if (!sound.numberOnly) {
            sounds.push_back(&sound);
            total += sound.bytes;
        }
    }
    // Stable, so sounds with an equal place keep the catalogue's order.
    std::stable_sort(sounds.begin(), sounds.end(), [](const SwfSound* a, const SwfSound* b) { return a->place < b->place; });
    progress.beginPhase(total, kDecodingSwf);
    std::map<std::uint16_t, PreparedSound> events;
    std::vector<PreparedSound> streams;
    SoundLengths lengths;
    std::uint64_t done = 0;
    for (const SwfSound* each : sounds) {
        const SwfSound& sound = *each;
        const SoundOrigin& origin = sound.traits.origin;
        // An event id already prepared is not decoded again; the first in place order is the one
        // kept.
        if (origin.role == SoundRole::Event && events.contains(origin.id))
            continue;
        const bool stream = origin.role == SoundRole::Stream;
        // An MP3 event sound's first samples are the encoder's delay, which Flash skips.
        std::uint64_t skip = 0;
        if (!stream) {
            const auto seek = reader.mp3Skips().find(origin.id);
            skip = seek != reader.mp3Skips().end() ? seek->second : 0;
        }
        // Named by how many sounds have been prepared so far.
        const std::string preparedPath = scratch.file("prepared-" + std::to_string(streams.size() + events.size()));
        platform::File file = platform::File::createNew(preparedPath);
        if (!file)
            return fail(failureOf(FailureKind::WriteFailed, "cannot write intermediate files", file.error()));
        PreparedSink sink(file, preparedPath, skip);
        // Progress starts at the bytes of the sounds before this one: after sounds of 100 and 50
        // bytes, the third reports 150 plus what it has read.
        SwfPacketReader packets(image.data(), sound, done);
        std::unique_ptr<SwfStreamTiming> timing;
        if (stream)
            timing = std::make_unique<SwfStreamTiming>(sound, image.frameRateFixed());
        const WriteProblem problem = decodeSound(sound.traits, packets, timing.get(), sink, progress);
        // Counted whether or not the sound is kept, so progress still reaches the total.
        done += sound.bytes;
        // A sound no decoder here reads, or whose data does not decode, is not heard (a conversion
        // names it among the skipped).
        if (problem == WriteProblem::NoDecoder || problem == WriteProblem::DecodingFailed)
            continue;
        if (const auto failure = prepareFailure(problem, sink, file.error()))
            return fail(*failure);
        if (!sink.finish())
            return fail(failureOf(FailureKind::WriteFailed, "cannot write intermediate files", file.error()));
        if (stream) {
            // Timeline 0 is the main one; any other id finds or makes its entry in the sprite map.
            ScoreTimeline& timeline = origin.timeline == 0 ? score.main : score.sprites[origin.timeline];
            // The index given is the one this stream takes in `streams` at the next line, which is
            // how a stream cue finds its sound later.
            timeline.streams.push_back({origin.firstFrame, streams.size()});
            lengths.streams.push_back(sink.prepared().frames);
            streams.push_back(sink.prepared());
        } else {
            lengths.events[origin.id] = sink.prepared().frames;
            events[origin.id] = sink.prepared();
        }
    }
    // Checked before the bytes are released, since the decoded sounds came from them.
    if (image.changed())
        return fail(swfLoadFailure(SwfLoadError::ChangedWhileRead, 0));
    image.releaseBytes();

    // What the timelines and their scripts play.
    // A movie with ActionScript 3 runs only that: the player runs no AS1/2 code in such a movie.
    avm1::Avm1Scripts scripts1(score.version);
    std::optional<avm2::Avm2Scripts> scripts3;
    if (avm2::Avm2Scripts::runs(score))
        scripts3.emplace(score);
    SoundtrackLimits limits;
    // Seconds are clamped to between zero and a day before turning into frames at the soundtrack
    // rate: a negative request gives length 0.
    limits.length = static_cast<std::uint64_t>(std::clamp(request.soundtrackSeconds, 0.0, 86400.0) * kSoundtrackRate);
    const SoundtrackSchedule schedule =
        scheduleSoundtrack(score, lengths, scripts3 ? static_cast<TimelineScripts*>(&*scripts3) : &scripts1, limits);
    soundtrack.scriptCallsNotUnderstood = scripts3 ? scripts3->notUnderstood() : scripts1.notUnderstood();
    soundtrack.notUnderstood = scripts3 ? scripts3->notUnderstoodNames() : scripts1.notUnderstoodNames();
    soundtrack.waitsPlayedOn = schedule.waitsPlayedOn;
    soundtrack.cues = schedule.cues;
    soundtrack.truncated = schedule.truncated;
    // Only event sounds are checked; a prepared event that no cue starts is reported as unplayed.
    for (const auto& [id, prepared] : events) {
        const bool started = std::any_of(schedule.cues.begin(), schedule.cues.end(),
                                         [id = id](const SoundCue& cue) { return !cue.stream && cue.id == id; });
        if (!started)
            soundtrack.unplayed.push_back(id);
    }
    // Set before the NoSound check, so a movie where nothing plays still reports its soundtrack
    // facts.
    result.soundtrack = soundtrack;
    if (schedule.length == 0)
        return fail(failureOf(FailureKind::NoSound, std::string(kNothingPlays)));
    // A stream cue's id indexes `streams` and an event cue's id is the sound id; null when no
    // prepared sound matches, as for a sound that did not decode.
    const auto soundOf = [&](const SoundCue& cue) -> const PreparedSound* {
        if (cue.stream)
            return cue.id < streams.size() ? &streams[cue.id] : nullptr;
        const auto found = events.find(cue.id);
        return found != events.end() ? &found->second : nullptr;
    };
    SoundtrackFile file;
    Failure failure;
    // On failure the writer fills `failure`, which is returned with the facts.
    if (!writeSoundtrack(schedule, soundOf, *request.outputBase, request.output, progress, file, failure))
        return fail(std::move(failure));
    // The soundtrack facts were set above, so only the file's path and sample count are added now.
    result.soundtrack->path = file.path;
    result.soundtrack->sampleCount = file.sampleCount;
    return result;
}

} // namespace tovarel
