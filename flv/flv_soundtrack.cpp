// An FLV track as a soundtrack.
#include "flv/flv_soundtrack.h"

#include "audio/audio_library.h"
#include "audio/prepared_sound.h"
#include "audio/sound_writer.h"
#include "audio/soundtrack_output.h"
#include "flv/flv_conversion.h"
#include "flv/flv_track.h"
#include "platform/scratch_folder.h"

namespace tovarel {
namespace {

constexpr std::string_view kLoadingFlv = "Loading FLV...";
constexpr std::string_view kDecodingFlv = "Decoding FLV...";

} // namespace

JobResult renderFlvSoundtrack(const std::string& path, const ConversionRequest& request, Progress& progress) {
    JobResult result;
    result.facts.kind = SourceKind::Flv;
    // Each failure path returns the result built so far, with the version and damage already
    // recorded, plus the failure.
    const auto fail = [&result](Failure failure) {
        result.failure = std::move(failure);
        return result;
    };
    progress.resetPhase();
    progress.setStatus(kLoadingFlv);
    FlvClip clip;
    // Opening the whole clip keeps its file open, which the track reader below walks. The header
    // is checked before the output place, so a file that is not FLV is named as such even when no
    // output base exists.
    if (!clip.open(path, true))
        return fail(clip.failure());
    result.facts.version = clip.version();
    if (!request.outputBase)
        return fail(request.placeFailure);
    // Progress is measured in file bytes, and the track reader reports its position in them.
    progress.beginPhase(clip.fileSize(), kDecodingFlv);
    FlvTrackReader track(clip, progress);
    SoundPacket first;
    const bool found = track.next(first);
    // Cancellation is checked before the missing track, because a cancelled walk also ends with
    // next() returning false.
    if (progress.cancelled())
        return fail(failureOf(FailureKind::Cancelled, "cancelled"));
    if (!found)
        return fail(track.failed() ? track.readFailure() : failureOf(FailureKind::NoSound, "the file has no audio"));
    // The first packet was read only for its format byte; unread makes the decoder receive it
    // again as its first packet.
    track.unread();
    const SoundTraits traits = flvTrackTraits(track.formatByte());
    if (!flvFormatConvertible(traits.origin.format))
        return fail(flvUnsupportedFailure(traits.origin.format));

    const platform::ScratchFolder scratch;
    if (!scratch.valid())
        return fail(failureOf(FailureKind::CannotCreateOutput, "cannot make a folder for intermediate files", scratch.error()));
    const std::string preparedPath = scratch.file("prepared");
    platform::File file = platform::File::createNew(preparedPath);
    if (!file)
        return fail(failureOf(FailureKind::WriteFailed, "cannot write intermediate files", file.error()));
    PreparedSink sink(file, preparedPath, 0);
    FlvTrackTiming timing(traits);
    const WriteProblem problem = decodeSound(traits, track, &timing, sink, progress);
    result.damaged = track.damaged();
    // StorageFailed has two causes: a failed write to the intermediate file, or a sink that found
    // no rate converter. converterMissing tells them apart.
    if (problem == WriteProblem::StorageFailed && !sink.converterMissing())
        return fail(failureOf(FailureKind::WriteFailed, "cannot write intermediate files", file.error()));
    if (problem == WriteProblem::StorageFailed) // no rate converter: the library could not make one
        return fail(failureOf(FailureKind::DecodingFailed, "the audio could not be converted"));
    // NoSamples is let through, so an empty track reaches the length check below and is reported
    // as having no audio.
    if (problem != WriteProblem::None && problem != WriteProblem::NoSamples)
        return fail(flvTrackFailure(problem, 0, track).failure);
    if (!sink.finish())
        return fail(failureOf(FailureKind::WriteFailed, "cannot write intermediate files", file.error()));
    const PreparedSound& prepared = sink.prepared();
    SoundtrackSchedule schedule;
    // One cue covers every prepared frame; for example, 441000 frames at 44.1 kHz give a segment,
    // end, length and mainEnd of 441000, ten seconds.
    SoundCue cue; // the whole track, from the start
    cue.stream = true;
    cue.segment = cue.end = prepared.frames;
    schedule.cues.push_back(cue);
    schedule.length = schedule.mainEnd = prepared.frames;
    // The facts are filled before the length check, so even a no-audio failure carries the cue
    // list.
    result.soundtrack = SoundtrackFacts{};
    result.soundtrack->cues = schedule.cues;
    if (schedule.length == 0)
        return fail(failureOf(FailureKind::NoSound, "the file has no audio"));
    SoundtrackFile written;
    Failure failure;
    // Every cue asks for the same prepared sound.
    if (!writeSoundtrack(schedule, [&](const SoundCue&) { return &prepared; }, *request.outputBase, request.output, progress,
                         written, failure))
        return fail(std::move(failure));
    result.soundtrack->path = written.path;
    result.soundtrack->sampleCount = written.sampleCount;
    return result;
}

} // namespace tovarel
