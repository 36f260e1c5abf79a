// The transcoding pipeline.
#include "audio/transcode.h"

#include "audio/audio_library.h"
#include "audio/mp3_encoder_sink.h"
#include "audio/mp3_encoding.h"
#include "audio/resampler.h"
#include "audio/wav_writer.h"
#include "core/output_claim.h"
#include "platform/file_system.h"

#include <array>
#include <cerrno>
#include <functional>
#include <memory>

namespace tovarel {
namespace {

// Copies the errno into `systemError` when one is given and sorts the failure: an error the
// platform counts as a storage error is WriteFailed, any other is TargetNotCreated, the only
// outcome under which transcodeToFreeName tries another name.
TranscodeOutcome creationFailure(int error, int* systemError) {
    if (systemError)
        *systemError = error;
    return platform::isStorageError(error) ? TranscodeOutcome::WriteFailed : TranscodeOutcome::TargetNotCreated;
}

// Pulls 16-bit blocks from an open source, widening 8-bit samples, and hands each to `consume`
// until the source ends (Done) or fails (ReadFailed), `consume` fails (its outcome) or the user
// cancels. Progress follows the source's position.
// `gaps` become silence at their places.
TranscodeOutcome pumpBlocks(AudioSource& source, Progress& progress,
                            const std::function<TranscodeOutcome(const std::int16_t*, const std::int16_t*, std::size_t)>& consume,
                            const std::vector<SilenceGap>& gaps) {
    // Chooses the buffers `read` fills: 8-bit sources go into the raw byte arrays and are widened,
    // others go straight into the 16-bit ones.
    const bool eightBit = source.getBitsPerSample() == 8;
    std::array<std::uint8_t, kAudioBlockFrames> rawLeft{}, rawRight{};
    std::array<std::int16_t, kAudioBlockFrames> left{}, right{};
    // Same channels and rate in and out, so the conversion below only widens 8-bit samples to 16
    // bits, keeping the frame count.
    Resampler widener;
    widener.inChannels = widener.outChannels = source.getOutputChannels();
    widener.inRate = widener.outRate = source.getSampleRate();
    widener.inBits = 8;
    widener.outBits = 16;

    // Gaps are counted at their own rate; the stream may decode at another.
    const auto rate = static_cast<std::uint64_t>(std::max(source.getSampleRate(), 0));
    // A gap's `rate` of 0, or the stream's own rate, leaves its numbers as they are; otherwise
    // they are rescaled, e.g. a place of 1000 at 24000 Hz in a 48000 Hz stream becomes 2000.
    const auto scaled = [rate](std::uint64_t value, std::uint32_t gapRate) {
        return gapRate == 0 || gapRate == rate ? value : value * rate / gapRate;
    };
    static const std::array<std::int16_t, kAudioBlockFrames> silence{};
    // Feeds silence in blocks of at most kAudioBlockFrames frames and stops at the first outcome
    // that is not Done; zero frames calls nothing.
    const auto consumeSilence = [&](std::uint64_t frames) {
        for (; frames > 0;) {
            const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(frames, kAudioBlockFrames));
            if (const TranscodeOutcome outcome = consume(silence.data(), silence.data(), count); outcome != TranscodeOutcome::Done)
                return outcome;
            frames -= count;
        }
        return TranscodeOutcome::Done;
    };
    // Gaps are taken in the vector's order; one whose place is already behind `position` lands at
    // the start of the current block.
    std::size_t nextGap = 0;
    // Only decoded frames count, never the silence put in, so gap places stay in the stream's own
    // frame numbers.
    std::uint64_t position = 0; // frames of the stream consumed

    progress.setPhasePosition(source.getPosition());
    // Cancellation is checked once per block, so it takes effect between blocks.
    while (!progress.cancelled()) {
        const int count = eightBit ? source.read(rawLeft.data(), rawRight.data()) : source.read(left.data(), right.data());
        // A non-positive count is the end of the stream unless the source reports a failure; at a
        // clean end progress is set to the full length.
        if (count <= 0) {
            if (source.failed())
                return TranscodeOutcome::ReadFailed;
            progress.setPhasePosition(source.getLength());
            return TranscodeOutcome::Done;
        }
        std::size_t samples = static_cast<std::size_t>(count);
        if (eightBit && !widener.convert(rawLeft.data(), rawRight.data(), samples, left.data(), right.data(), samples))
            return TranscodeOutcome::SourceUnreadable;
        // The block in parts, a gap's silence before the part it comes before.
        std::size_t done = 0;
        // Handles each gap inside this block: with position 1000 and 500 frames, a gap at 1200
        // gives at = 200, so frames 0..199 go out, then the silence, then the rest after the loop.
        // A gap at or past the stream's last frame is never reached and adds nothing.
        for (; nextGap < gaps.size() && scaled(gaps[nextGap].at, gaps[nextGap].rate) < position + samples; ++nextGap) {
            const std::size_t at = static_cast<std::size_t>(std::max(scaled(gaps[nextGap].at, gaps[nextGap].rate), position) - position);
            // Two gaps at one place leave an empty part between them, which is skipped, so
            // `consume` never gets zero frames here.
            if (at > done) {
                if (const TranscodeOutcome outcome = consume(left.data() + done, right.data() + done, at - done); outcome != TranscodeOutcome::Done)
                    return outcome;
                done = at;
            }
            if (const TranscodeOutcome outcome = consumeSilence(scaled(gaps[nextGap].samples, gaps[nextGap].rate));
                outcome != TranscodeOutcome::Done)
                return outcome;
        }
        if (done < samples) {
            if (const TranscodeOutcome outcome = consume(left.data() + done, right.data() + done, samples - done); outcome != TranscodeOutcome::Done)
                return outcome;
        }
        position += samples;
        progress.setPhasePosition(source.getPosition());
    }
    // Reached only when the loop ends by cancellation; every other exit returns from inside it.
    return TranscodeOutcome::Cancelled;
}

// The decoding source of a file, opened; `failure` says why there is none.
struct OpenedSource {
    std::unique_ptr<AudioSource> source;
    TranscodeOutcome failure = TranscodeOutcome::Done;
};

// No source object means the decoding library is unavailable; a source that will not open is
// dropped, and `failed()` tells an I/O failure from input that is not audio.
OpenedSource openSource(const std::string& sourcePath) {
    OpenedSource opened{createAudioSource()};
    if (!opened.source) {
        opened.failure = TranscodeOutcome::LibraryUnavailable;
    } else if (!opened.source->open(sourcePath, 0)) {
        opened.failure = opened.source->failed() ? TranscodeOutcome::ReadFailed : TranscodeOutcome::SourceUnreadable;
        opened.source.reset();
    }
    return opened;
}

// Encodes an open, unread source into a new MP3 file; a failure removes the file.
TranscodeOutcome encodeMp3(AudioSource& source, const std::string& targetPath, int* outSampleRate, Progress& progress,
                           int* systemError = nullptr, const std::vector<SilenceGap>& gaps = {}) {
    // The phase spans the source's length, the same measure pumpBlocks reports positions in.
    progress.beginPhase(source.getLength(), kConvertingToMp3);

    platform::File target = platform::File::createNew(targetPath);
    if (!target)
        return creationFailure(target.error(), systemError);
    Mp3EncoderSink sink;
    // The file was created just above, so a failed encoder start removes it again.
    if (!sink.open(target)) {
        target.close();
        platform::removeFile(targetPath);
        return TranscodeOutcome::EncoderFailed;
    }
    const int channels = source.getOutputChannels();
    const Mp3Settings settings = mp3SettingsFor(source.getSampleRate(), channels);
    sink.setChannels(channels);
    sink.setInputSampleRate(source.getSampleRate());
    // All settings are given before initParams, whose failure leaves the outcome EncoderFailed and
    // skips decoding.
    sink.disableVbrTag();
    sink.setBitrate(settings.kbps);
    sink.setOutputSampleRate(settings.outputRate);
    sink.setMode(settings.mode);

    TranscodeOutcome outcome = TranscodeOutcome::EncoderFailed;
    if (sink.initParams()) {
        outcome = pumpBlocks(source, progress, [&](const std::int16_t* left, const std::int16_t* right, std::size_t count) {
            if (sink.encode(left, channels == 2 ? right : nullptr, count))
                return TranscodeOutcome::Done;
            // A write error of the sink's output is told apart from the encoder rejecting data.
            return sink.writeFailed() ? TranscodeOutcome::WriteFailed : TranscodeOutcome::EncoderFailed;
        }, gaps);
    }
    const int producedRate = sink.outputSampleRate();
    // The last frames are written at close, so a full disk can show only here.
    const bool closed = sink.close();
    // Either close failing turns Done into WriteFailed; an earlier failure, or a cancel, keeps its
    // own outcome.
    if (!target.close() || (!closed && outcome == TranscodeOutcome::Done))
        outcome = outcome == TranscodeOutcome::Done ? TranscodeOutcome::WriteFailed : outcome;
    if (outcome != TranscodeOutcome::Done) {
        // When the file reports no errno, as when the failure came from the sink, EIO is reported
        // instead.
        if (outcome == TranscodeOutcome::WriteFailed && systemError)
            *systemError = target.error() != 0 ? target.error() : EIO;
        // Any outcome but Done, Cancelled included, removes the target.
        platform::removeFile(targetPath);
        return outcome;
    }
    if (outSampleRate)
        *outSampleRate = producedRate;
    return outcome;
}

// Writes an open, unread source into a new 16-bit WAV file; a failure removes the file.
TranscodeOutcome encodeWav(AudioSource& source, const std::string& targetPath, Progress& progress,
                           int* systemError = nullptr, const std::vector<SilenceGap>& gaps = {}) {
    progress.beginPhase(source.getLength(), kConvertingToWav);

    WavWriter writer;
    // Only exactly two channels make a stereo file; any other count is written as one channel from
    // `left`.
    const bool stereo = source.getOutputChannels() == 2;
    // writer.open creates the file and its header and leaves nothing behind when it fails, so no
    // removal is needed.
    if (!writer.open(targetPath, stereo, 16, static_cast<std::uint32_t>(source.getSampleRate())))
        return creationFailure(writer.error(), systemError);
    TranscodeOutcome outcome =
        pumpBlocks(source, progress, [&](const std::int16_t* left, const std::int16_t* right, std::size_t count) {
            return writer.write(left, right, count) ? TranscodeOutcome::Done : TranscodeOutcome::WriteFailed;
        }, gaps);
    // Closing finishes the header's sizes; a failure there turns a finished conversion into
    // WriteFailed.
    if (!writer.close() && outcome == TranscodeOutcome::Done)
        outcome = TranscodeOutcome::WriteFailed;
    if (outcome == TranscodeOutcome::WriteFailed && systemError)
        *systemError = writer.error();
    if (outcome != TranscodeOutcome::Done)
        platform::removeFile(targetPath);
    return outcome;
}

} // namespace

TranscodeOutcome transcodeToMp3(const std::string& sourcePath, const std::string& targetPath, int* outSampleRate,
                                Progress& progress) {
    const OpenedSource opened = openSource(sourcePath);
    return opened.source ? encodeMp3(*opened.source, targetPath, outSampleRate, progress) : opened.failure;
}

TranscodeOutcome transcodeToWav(const std::string& sourcePath, const std::string& targetPath, Progress& progress) {
    const OpenedSource opened = openSource(sourcePath);
    return opened.source ? encodeWav(*opened.source, targetPath, progress) : opened.failure;
}

TranscodeOutcome transcodeToFreeName(const std::string& sourcePath, bool toMp3,
                                     const std::function<std::string()>& nextName, TranscodeReport& report,
                                     Progress& progress, const std::vector<SilenceGap>& gaps) {
    // The source is opened once (opening counts its length, a walk over the whole file); a name
    // taken meanwhile only costs another name, since nothing was read before the target existed.
    const OpenedSource opened = openSource(sourcePath);
    if (!opened.source)
        return opened.failure;
    // Starting at TargetNotCreated makes the first attempt run; only that outcome leads to another
    // name.
    TranscodeOutcome outcome = TranscodeOutcome::TargetNotCreated;
    for (int attempt = 0; attempt < kOutputClaimAttempts && outcome == TranscodeOutcome::TargetNotCreated; ++attempt) {
        // The report keeps the last name tried, whatever the outcome.
        report.target = nextName();
        // Cleared so an errno from a failed earlier name is not reported for this one.
        report.systemError = 0;
        // Each attempt reuses the one open source; a creation failure returns before any block is
        // read.
        outcome = toMp3 ? encodeMp3(*opened.source, report.target, &report.sampleRate, progress, &report.systemError, gaps)
                        : encodeWav(*opened.source, report.target, progress, &report.systemError, gaps);
        // A refused name that now exists was taken by another program, so the next name is tried;
        // the loop also ends after kOutputClaimAttempts names.
        if (outcome == TranscodeOutcome::TargetNotCreated && !platform::fileExists(report.target))
            break; // the folder refuses new files: another name cannot help
    }
    return outcome;
}

} // namespace tovarel
