// The soundtrack's file.
#include "audio/soundtrack_output.h"

#include "audio/sound_output.h"
#include "audio/transcode.h"
#include "core/numbered_output_names.h"
#include "core/output_folder.h"

#include <cerrno>

namespace tovarel {
namespace {

// Mixes into a WAV file claimed by `nextName`; false with `failure` set when it could not be made.
bool mixToWav(const SoundtrackSchedule& schedule, const std::function<const PreparedSound*(const SoundCue&)>& soundOf,
              const std::function<std::string()>& nextName, Progress& progress, std::string& path, Failure& failure) {
    SoundOutput output;
    SoundFile sound;
    if (!output.claimWav(nextName, sound, true, 16, kSoundtrackRate)) {
        failure = failureOf(FailureKind::CannotCreateOutput, "cannot create the soundtrack's file", sound.file.error());
        return false;
    }
    progress.beginPhase(schedule.length, kMixingSoundtrack);
    const MixOutcome mixed = mixSoundtrack(schedule, soundOf, [&](const std::int16_t* frames, std::size_t count) {
        return output.write(sound, reinterpret_cast<const std::uint8_t*>(frames), count * 4);
    }, progress);
    if (mixed != MixOutcome::Done || !output.finish(sound)) {
        output.discard(sound);
        switch (mixed) {
        case MixOutcome::Cancelled: failure = failureOf(FailureKind::Cancelled, "cancelled"); break;
        case MixOutcome::ReadFailed: failure = failureOf(FailureKind::Unreadable, "cannot read back a prepared sound"); break;
        default:
            failure = failureOf(FailureKind::WriteFailed, "cannot write the soundtrack",
                                output.storage().error != 0 ? output.storage().error : EIO);
        }
        return false;
    }
    path = sound.path;
    return true;
}

} // namespace

std::optional<Failure> prepareFailure(PrepareOutcome outcome, int systemError) {
    switch (outcome) {
    case PrepareOutcome::Done: return std::nullopt;
    case PrepareOutcome::WriteFailed: return failureOf(FailureKind::WriteFailed, "cannot write intermediate files", systemError);
    case PrepareOutcome::LibraryUnavailable: return failureOf(FailureKind::DecodingFailed, "the decoding library cannot be started");
    case PrepareOutcome::SourceUnreadable: break;
    }
    return failureOf(FailureKind::DecodingFailed, "a sound could not be decoded");
}

bool SoundtrackRender::finishRender(const std::string& source, std::string_view subFolder, const SoundtrackSchedule& schedule,
                                    const std::function<const PreparedSound*(const SoundCue&)>& soundOf, bool toMp3,
                                    const platform::ScratchFolder& scratch, Progress& progress) {
    const auto base = outputBase(outputName_.empty() ? source : outputName_, outputFolder_, subFolder,
                                 [toMp3](const std::string& candidate) { return freeSoundtrackName(candidate, toMp3); });
    if (!base)
        return fail(failureOf(FailureKind::CannotCreateOutput, "cannot create files in the output folder " + outputFolder_));
    SoundtrackFile file;
    Failure failure;
    if (!writeSoundtrack(schedule, soundOf, *base, toMp3, scratch, progress, file, failure))
        return fail(std::move(failure));
    outputPath_ = file.path;
    sampleCount_ = file.sampleCount;
    return true;
}

std::string freeSoundtrackName(const std::string& base, bool toMp3) {
    return firstFreeNumberedName(base + "_soundtrack", toMp3 ? ".mp3" : ".wav");
}

bool writeSoundtrack(const SoundtrackSchedule& schedule, const std::function<const PreparedSound*(const SoundCue&)>& soundOf,
                     const std::string& base, bool toMp3, const platform::ScratchFolder& scratch, Progress& progress,
                     SoundtrackFile& file, Failure& failure) {
    file = SoundtrackFile{};
    if (!toMp3)
        return mixToWav(schedule, soundOf, [&] { return freeSoundtrackName(base, false); }, progress, file.path, failure) &&
               (file.sampleCount = schedule.length, true);
    std::string mixed;
    if (!mixToWav(schedule, soundOf, [&] { return scratch.file("soundtrack.wav"); }, progress, mixed, failure))
        return false;
    TranscodeReport report;
    const TranscodeOutcome outcome = transcodeToFreeName(mixed, true, [&] { return freeSoundtrackName(base, true); }, report, progress);
    switch (outcome) {
    case TranscodeOutcome::Done: break;
    case TranscodeOutcome::Cancelled: failure = failureOf(FailureKind::Cancelled, "cancelled"); return false;
    case TranscodeOutcome::TargetNotCreated:
        failure = failureOf(FailureKind::CannotCreateOutput, "cannot create the soundtrack's file", report.systemError);
        return false;
    case TranscodeOutcome::WriteFailed:
        failure = failureOf(FailureKind::WriteFailed, "cannot write the soundtrack", report.systemError != 0 ? report.systemError : EIO);
        return false;
    default: failure = failureOf(FailureKind::DecodingFailed, "the soundtrack could not be encoded"); return false;
    }
    file.path = report.target;
    file.sampleCount = schedule.length;
    return true;
}

} // namespace tovarel
