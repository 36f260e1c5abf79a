// The soundtrack's file.
#include "audio/soundtrack_output.h"

#include "audio/mp3_encoding.h"
#include "audio/wav_sink.h"
#include "core/numbered_output_names.h"
#include "core/output_claim.h"
#include "platform/file_system.h"

#include <cerrno>
#include <memory>

namespace tovarel {

std::string freeSoundtrackName(const std::string& base, bool toMp3) {
    return firstFreeNumberedName(base + "_soundtrack", toMp3 ? ".mp3" : ".wav");
}

bool writeSoundtrack(const SoundtrackSchedule& schedule, const std::function<const PreparedSound*(const SoundCue&)>& soundOf,
                     const std::string& base, bool toMp3, Progress& progress, SoundtrackFile& file, Failure& failure) {
    file = SoundtrackFile{};
    std::string path;
    platform::File out;
    if (!claimNewFile([&] { return freeSoundtrackName(base, toMp3); }, path, out)) {
        failure = failureOf(FailureKind::CannotCreateOutput, "cannot create the soundtrack's file", out.error());
        return false;
    }
    std::unique_ptr<WavSink> wav;
    std::unique_ptr<Mp3Encoding> mp3;
    PcmSink* sink = toMp3 ? static_cast<PcmSink*>((mp3 = std::make_unique<Mp3Encoding>(out)).get())
                          : static_cast<PcmSink*>((wav = std::make_unique<WavSink>(out)).get());
    constexpr PcmFormat kSoundtrackFormat{kSoundtrackRate, 16, 2};
    MixOutcome mixed = MixOutcome::WriteFailed;
    if (sink->begin(kSoundtrackFormat)) {
        progress.beginPhase(schedule.length, kMixingSoundtrack);
        mixed = mixSoundtrack(schedule, soundOf, [&](const std::int16_t* frames, std::size_t count) {
            return sink->write(reinterpret_cast<const std::uint8_t*>(frames), count);
        }, progress);
    }
    const bool finished = mixed == MixOutcome::Done && (mp3 ? mp3->finish() : wav->finish(kSoundtrackFormat));
    if (!finished) {
        if (out.isOpen())
            out.close();
        platform::removeFile(path);
        switch (mixed) {
        case MixOutcome::Cancelled: failure = failureOf(FailureKind::Cancelled, "cancelled"); break;
        case MixOutcome::ReadFailed: failure = failureOf(FailureKind::Unreadable, "cannot read back a prepared sound"); break;
        default:
            failure = out.writeFailed() || mixed == MixOutcome::Done
                          ? failureOf(FailureKind::WriteFailed, "cannot write the soundtrack", out.error() != 0 ? out.error() : EIO)
                          : failureOf(FailureKind::DecodingFailed, "the soundtrack could not be encoded");
        }
        return false;
    }
    file.path = path;
    file.sampleCount = schedule.length;
    return true;
}

} // namespace tovarel
