// The jobs on an FLV clip.
#include "flv/flv_conversion.h"

#include "audio/audio_library.h"
#include "audio/packet_copy.h"
#include "audio/sound_writer.h"
#include "core/adts_frame.h"
#include "core/numbered_output_names.h"
#include "flv/flv_track.h"
#include "platform/file_system.h"
#include "platform/path.h"

#include <cerrno>

namespace tovarel {
namespace {

constexpr std::string_view kLoadingFlv = "Loading FLV...";
constexpr std::string_view kDecodingFlv = "Decoding FLV...";

} // namespace

// Any format that is not in this list, including one the enum adds later, gives false.
bool flvFormatConvertible(SoundFormat format) {
    switch (format) {
    case SoundFormat::PcmNative:
    case SoundFormat::Adpcm:
    case SoundFormat::Mp3:
    case SoundFormat::PcmLittleEndian:
    case SoundFormat::Nellymoser16k:
    case SoundFormat::Nellymoser8k:
    case SoundFormat::Nellymoser:
    case SoundFormat::G711ALaw:
    case SoundFormat::G711MuLaw:
    case SoundFormat::Aac:
    case SoundFormat::Speex:
    case SoundFormat::Mp38k: return true;
    default: return false;
    }
}

Failure flvUnsupportedFailure(SoundFormat format) {
    return failureOf(FailureKind::UnsupportedSound,
                     "the audio is in a format that cannot be converted (" + std::string(soundFormatName(format)) + ")");
}

// The result is a skip reason and the clip's failure. Cancellation, a storage error, an unreadable
// source and a missing library give no skip reason: they fail the whole clip and do not name the
// track. None, NoSamples, NotConvertible and any unlisted problem end in the generic decoding
// failure at the bottom.
TrackFailure flvTrackFailure(WriteProblem problem, int systemError, const FlvTrackReader& track) {
    switch (problem) {
    case WriteProblem::None:
    case WriteProblem::NoSamples: break;
    case WriteProblem::Cancelled: return {std::nullopt, failureOf(FailureKind::Cancelled, "cancelled")};
    case WriteProblem::StorageFailed:
        // A storage failure that came without an errno reports EIO.
        return {std::nullopt, failureOf(FailureKind::WriteFailed, "cannot write the sound", systemError != 0 ? systemError : EIO)};
    case WriteProblem::SourceUnreadable: return {std::nullopt, track.readFailure()};
    case WriteProblem::LibraryUnavailable:
        return {std::nullopt, failureOf(FailureKind::DecodingFailed, std::string(kAudioLibraryFailureText))};
    case WriteProblem::CannotCreateFile:
        return {SkipReason::CannotCreateFile, failureOf(FailureKind::CannotCreateOutput, "cannot create the output file", systemError)};
    case WriteProblem::NoDecoder:
        return {SkipReason::NoDecoder, failureOf(FailureKind::DecodingFailed, std::string(kAudioLibraryFailureText))};
    case WriteProblem::DecodingFailed:
        return {SkipReason::DecodingFailed, failureOf(FailureKind::DecodingFailed, "the audio could not be decoded")};
    case WriteProblem::CutShort:
        return {SkipReason::DecodingFailed,
                failureOf(FailureKind::DecodingFailed, "the audio could not be converted: it could not be read to its end")};
    case WriteProblem::NotConvertible: break;
    }
    return {SkipReason::DecodingFailed, failureOf(FailureKind::DecodingFailed, "the audio could not be converted")};
}

namespace {

SkippedSound skippedTrack(SoundFormat format, SkipReason reason, int systemError = 0) {
    return SkippedSound{SoundRole::Track, 0, 0, format, reason, systemError};
}

// A track that gives no file: named in skipped, and the clip fails with `failure`.
JobResult skip(JobResult result, SoundFormat format, SkipReason reason, Failure failure, int systemError = 0) {
    result.skipped.push_back(skippedTrack(format, reason, systemError));
    result.failure = std::move(failure);
    return result;
}

} // namespace

JobResult convertFlv(const std::string& path, const ConversionRequest& request, Progress& progress) {
    JobResult result;
    result.facts.kind = SourceKind::Flv;
    progress.resetPhase();
    progress.setStatus(kLoadingFlv);
    FlvClip clip;
    // The header is read before the output place is checked, so a clip with no place still reports
    // its version.
    if (!clip.open(path, true)) {
        result.failure = clip.failure();
        return result;
    }
    result.facts.version = clip.version();
    if (!request.outputBase) {
        result.failure = request.placeFailure;
        return result;
    }
    progress.beginPhase(clip.fileSize(), kDecodingFlv);
    // The first tag's offset is clamped to the file size, so a header that points past the end
    // cannot push progress beyond the phase.
    progress.setPhasePosition(std::min(clip.firstTag(), clip.fileSize()));

    // The first audio tag's format decides how the track is read.
    FlvTrackReader track(clip, progress);
    // Only the first audio tag is read here, to learn the format. unread() then hands it back, so
    // writeSound reads the track from its first tag.
    SoundPacket first;
    const bool found = track.next(first);
    result.damaged = track.damaged();
    // Cancellation is checked before `found`, because a cancelled read also finds nothing.
    if (progress.cancelled()) {
        result.failure = failureOf(FailureKind::Cancelled, "cancelled");
        return result;
    }
    if (!found) {
        // No tag found is a read failure if the reader failed. Otherwise the clip simply holds no
        // audio.
        result.failure = track.failed() ? track.readFailure() : failureOf(FailureKind::NoSound, "the file has no audio");
        return result;
    }
    track.unread();
    const SoundTraits traits = flvTrackTraits(track.formatByte());
    const SoundFormat format = traits.origin.format;
    if (!flvFormatConvertible(format))
        return skip(std::move(result), format, SkipReason::UnsupportedFormat, flvUnsupportedFailure(format));

    // Copied as it is stored, or brought to the target.
    const bool mp3 = format == SoundFormat::Mp3 || format == SoundFormat::Mp38k;
    const OutputFormat target = request.output.format;
    const bool copied = mp3 ? target == OutputFormat::Mp3 || target == OutputFormat::Native
                            : target == OutputFormat::Native && !request.keepTiming && packetsCopyable(format);
    const bool decodedToWav = !mp3 && format != SoundFormat::Aac && target == OutputFormat::Wav;
    if (!copied && !decodedToWav)
        progress.beginPhase(clip.fileSize(), convertingCaption(target));
    const std::string& base = *request.outputBase;
    const std::string sourceName = request.sourceName.empty() ? std::string(platform::fileNamePart(path)) : request.sourceName;
    // Output names are numbered from the decided base. The tag text is built only when the writer
    // asks for it, from the first tag's origin and the source's name.
    const SoundTarget soundTarget{request.output, [&base](std::string_view extension) { return firstFreeNumberedName(base, extension); },
                                  false, [&] { return soundTagsOf(traits.origin, sourceName, 1, {}); }};
    std::unique_ptr<FlvTrackTiming> timing;
    // Left null when timing is not kept, so writeSound gets no timing and adds no silence.
    if (request.keepTiming)
        timing = std::make_unique<FlvTrackTiming>(traits);
    const WrittenSound written = writeSound(traits, track, timing.get(), soundTarget, progress);
    // Read again because writeSound has walked the rest of the track.
    result.damaged = track.damaged();

    if (written.problem != WriteProblem::None && written.problem != WriteProblem::NoSamples) {
        const TrackFailure failure = flvTrackFailure(written.problem, written.systemError, track);
        // Only a failure to create the file carries its errno into the skipped entry.
        if (failure.skip)
            result.skipped.push_back(skippedTrack(format, *failure.skip, failure.skip == SkipReason::CannotCreateFile ? written.systemError : 0));
        result.failure = failure.failure;
        return result;
    }
    // Either report, NoSamples or zero samples written, counts as nothing to hear. A file that was
    // already created is removed, so no empty output is left.
    if (written.problem == WriteProblem::NoSamples || written.element.sampleCount == 0) {
        // Tags too short for one whole sample: nothing to hear, and nothing left of it.
        if (written.element.written)
            platform::removeFile(written.element.path);
        result.skipped.push_back(skippedTrack(format, SkipReason::ShorterThanOneSample));
        result.failure = failureOf(FailureKind::NoSound, "no sound could be converted: " + skippedSummary(result.skipped));
        return result;
    }
    SoundOrigin origin = traits.origin;
    // The origin records how many audio tags the track held.
    origin.blocks = track.audioTags();
    result.sounds.push_back({written.element, origin, written.note});
    return result;
}

// The whole track is read without decoding or writing. The listed sound starts from the first
// tag's declared values and is corrected by what its MP3 frames or AAC header say.
JobResult listFlv(const std::string& path, Progress& progress) {
    JobResult result;
    result.facts.kind = SourceKind::Flv;
    FlvClip clip;
    if (!clip.open(path, true)) {
        result.failure = clip.failure();
        return result;
    }
    result.facts.version = clip.version();
    FlvTrackReader track(clip, progress);
    SoundPacket packet;
    std::optional<SoundTraits> traits;
    Mp3FrameCounter mp3;
    std::optional<AacConfig> aac;
    while (track.next(packet)) {
        if (!traits)
            traits = flvTrackTraits(track.formatByte());
        // Every tag is read by the first one's format.
        const SoundFormat format = traits->origin.format;
        if (format == SoundFormat::Mp3 || format == SoundFormat::Mp38k)
            mp3.feed(packet.data, packet.size);
        // An AAC sequence header carries its two configuration bytes after the packet-type byte,
        // read here as one big-endian value. A later header replaces an earlier one.
        if (format == SoundFormat::Aac && packet.size >= 3 && packet.data[0] == kAacSequenceHeader)
            aac = AacConfig::fromSequenceHeader(static_cast<std::uint16_t>((packet.data[1] << 8) | packet.data[2]));
    }
    result.damaged = track.damaged();
    if (track.failed()) {
        result.failure = track.readFailure();
        return result;
    }
    if (progress.cancelled()) {
        result.failure = failureOf(FailureKind::Cancelled, "cancelled");
        return result;
    }
    // A clip with no audio is listed with no sound and no failure. A conversion of the same clip
    // fails with NoSound.
    if (!traits)
        return result; // no audio
    SoundElement track1 = traits->declared;
    if (const auto& first = mp3.firstFrame()) { // MP3: its frames tell rate, channels and length
        track1.sampleRate = first->sampleRate;
        track1.channels = first->channels;
        // The MP3 sample total is clamped to the 32-bit field.
        track1.sampleCount = static_cast<std::uint32_t>(std::min<std::uint64_t>(mp3.samples(), UINT32_MAX));
    }
    if (aac) { // AAC tags always claim 44 kHz stereo; the sequence header tells the truth
        // An out-of-range rate index keeps the declared rate. Channel configuration 7 means 8
        // channels, and 0 or anything above 7 keeps the declared channels.
        if (aac->rateIndex < kAdtsSampleRates.size())
            track1.sampleRate = static_cast<std::uint32_t>(kAdtsSampleRates[aac->rateIndex]);
        if (aac->channelConfig >= 1 && aac->channelConfig <= 7)
            track1.channels = static_cast<std::int16_t>(aac->channelConfig == 7 ? 8 : aac->channelConfig);
    }
    SoundOrigin origin = traits->origin;
    origin.blocks = track.audioTags();
    result.sounds.push_back({track1, origin});
    // A format that cannot be converted is still listed with its facts, and is also named as
    // skipped.
    if (!flvFormatConvertible(origin.format))
        result.skipped.push_back(skippedTrack(origin.format, SkipReason::UnsupportedFormat));
    return result;
}

} // namespace tovarel
