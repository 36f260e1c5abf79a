// The soundtrack's file.
#include "audio/soundtrack_output.h"

#include "audio/file_sink.h"
#include "core/numbered_output_names.h"
#include "core/output_claim.h"
#include "platform/file_system.h"

#include <cerrno>
#include <memory>

namespace tovarel {

// Every format besides MP3 and WAV, keeping native codecs included, gets FLAC.
FileType soundtrackFileType(OutputFormat format) {
    switch (format) {
    case OutputFormat::Mp3: return FileType::Mp3;
    case OutputFormat::Wav: return FileType::Wav;
    default: return FileType::Flac; // a mix has no codec of its own to keep
    }
}

std::string freeSoundtrackName(const std::string& base, OutputFormat format) {
    return firstFreeNumberedName(base + "_soundtrack", extensionOf(soundtrackFileType(format)));
}

bool writeSoundtrack(const SoundtrackSchedule& schedule, const std::function<const PreparedSound*(const SoundCue&)>& soundOf,
                     const std::string& base, const OutputOptions& output, Progress& progress, SoundtrackFile& file, Failure& failure) {
    // Cleared first so a failure leaves no path or count from an earlier call.
    file = SoundtrackFile{};
    std::string path;
    platform::File out;
    if (!claimNewFile([&] { return freeSoundtrackName(base, output.format); }, path, out)) {
        failure = failureOf(FailureKind::CannotCreateOutput, "cannot create the soundtrack's file", out.error());
        return false;
    }
    const std::unique_ptr<FileSink> sink = makeFileSink(soundtrackFileType(output.format), out, output.gapless);
    constexpr PcmFormat kSoundtrackFormat{kSoundtrackRate, 16, 2};
    // Starts as WriteFailed so a sink that refuses to begin is reported through the write branch
    // below.
    MixOutcome mixed = MixOutcome::WriteFailed;
    if (sink->begin(kSoundtrackFormat)) {
        progress.beginPhase(schedule.length, kMixingSoundtrack);
        // The mixer hands over frames; the sink is given their bytes and the frame count.
        mixed = mixSoundtrack(schedule, soundOf, [&](const std::int16_t* frames, std::size_t count) {
            return sink->write(reinterpret_cast<const std::uint8_t*>(frames), count);
        }, progress);
    }
    // finish runs only after a complete mix, so a cancelled or failed mix never finalizes the
    // file.
    const bool finished = mixed == MixOutcome::Done && sink->finish(kSoundtrackFormat);
    if (!finished) {
        // The handle is closed before the partial file is removed.
        if (out.isOpen())
            out.close();
        platform::removeFile(path);
        switch (mixed) {
        case MixOutcome::Cancelled: failure = failureOf(FailureKind::Cancelled, "cancelled"); break;
        case MixOutcome::ReadFailed: failure = failureOf(FailureKind::Unreadable, "cannot read back a prepared sound"); break;
        default:
            // A write error on the handle, or a finish that failed after a full mix, is a write
            // failure carrying the handle's error or EIO; a sink that failed with no write error
            // is an encoding failure.
            failure = out.writeFailed() || mixed == MixOutcome::Done
                          ? failureOf(FailureKind::WriteFailed, "cannot write the soundtrack", out.error() != 0 ? out.error() : EIO)
                          : failureOf(FailureKind::DecodingFailed, "the soundtrack could not be encoded");
        }
        return false;
    }
    file.path = path;
    // The count is the schedule's length in 44.1 kHz frames, all of which the finished mix wrote.
    file.sampleCount = schedule.length;
    return true;
}

} // namespace tovarel
