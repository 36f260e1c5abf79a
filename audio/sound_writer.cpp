// The one writer of the engine.
#include "audio/sound_writer.h"

#include "audio/audio_library.h"
#include "audio/mp3_copy.h"
#include "audio/file_sink.h"
#include "audio/mp3_copy.h"
#include "audio/packet_copy.h"
#include "audio/sound_decoding.h"
#include "audio/tag_writer.h"
#include "audio/trimming_sink.h"
#include "core/mp3_info_frame.h"
#include "core/output_claim.h"
#include "platform/file_system.h"

#include <algorithm>
#include <cerrno>

namespace tovarel {
namespace {

// The ways a sound becomes its file.
enum class Form {
    CopyMp3,     // stored MP3 frames, as they are
    EncodeMp3,   // decoded samples encoded by LAME
    DecodeWav,   // decoded samples in a WAV file
    DecodeFlac,  // decoded samples encoded to FLAC
    CopyPackets, // stored AAC or Speex packets in their own container
};

bool storedAsMp3(const SoundTraits& traits) {
    return traits.origin.format == SoundFormat::Mp3 || traits.origin.format == SoundFormat::Mp38k;
}

FileType fileTypeOf(Form form, const SoundTraits& traits) {
    switch (form) {
    case Form::CopyMp3:
    case Form::EncodeMp3: return FileType::Mp3;
    case Form::DecodeWav: return FileType::Wav;
    case Form::DecodeFlac: return FileType::Flac;
    case Form::CopyPackets: return traits.origin.format == SoundFormat::Aac ? FileType::M4a : FileType::Spx;
    }
    return FileType::Wav;
}

// What the sound becomes for the target. Kept timing is silence, which only decoded sound and MP3
// frames can hold: AAC and Speex whose timing is kept are decoded into FLAC.
Form formFor(const SoundTraits& traits, OutputFormat format, bool timed) {
    switch (format) {
    case OutputFormat::Mp3: return storedAsMp3(traits) ? Form::CopyMp3 : Form::EncodeMp3;
    case OutputFormat::Wav: return Form::DecodeWav;
    case OutputFormat::Flac: return Form::DecodeFlac;
    case OutputFormat::Native:
        if (storedAsMp3(traits))
            return Form::CopyMp3;
        return packetsCopyable(traits.origin.format) && !timed ? Form::CopyPackets : Form::DecodeFlac;
    }
    return Form::DecodeWav;
}
// What it becomes kept in its stored form.
Form storedForm(const SoundTraits& traits) { return storedAsMp3(traits) ? Form::CopyMp3 : Form::DecodeWav; }

bool convertible(WriteProblem problem) {
    return problem == WriteProblem::NotConvertible || problem == WriteProblem::CutShort || problem == WriteProblem::NoSamples;
}

WriteProblem reportAndCheck(Progress& progress, std::uint64_t position) {
    progress.setPhasePosition(position);
    return progress.cancelled() ? WriteProblem::Cancelled : WriteProblem::None;
}

// Passes samples on and, while a large piece is decoded, reports how far into it the decoding is
// (as the share of the samples it gives) and stops it when the user cancels.
class ProgressingSink final : public PcmSink {
public:
    ProgressingSink(PcmSink& sink, Progress& progress) : sink_(sink), progress_(progress) {}

    // The piece decoded next lies between the positions `from` and `to` and gives `frames`.
    void expect(std::uint64_t from, std::uint64_t to, std::optional<std::uint64_t> frames) {
        from_ = from;
        to_ = std::max(from, to);
        frames_ = frames.value_or(0);
        done_ = 0;
    }
    bool begin(const PcmFormat& format) override { return sink_.begin(format); }
    bool write(const std::uint8_t* data, std::size_t frames) override {
        if (!sink_.write(data, frames))
            return false;
        done_ += frames;
        if (frames_ > 0 && done_ < frames_) {
            progress_.setPhasePosition(from_ + (to_ - from_) * done_ / frames_);
            return !progress_.cancelled(); // a refusal the writer tells from a full disk
        }
        return true;
    }
    std::uint64_t frames() const override { return sink_.frames(); }

private:
    PcmSink& sink_;
    Progress& progress_;
    std::uint64_t from_ = 0, to_ = 0, frames_ = 0, done_ = 0;
};

// Decoded samples of a decoding of ours (or the library's, for G.711, Speex and AAC).
WriteProblem decodePackets(const SoundTraits& traits, PacketReader& packets, SoundTiming* timing, PcmSink& sink,
                           Progress& progress) {
    bool noDecoder = false;
    const auto decoding = makePacketDecoding(traits, noDecoder);
    if (!decoding) {
        if (traits.origin.format != SoundFormat::Aac)
            return WriteProblem::NoDecoder;
        // An AAC decoder can be missing from a library that works.
        return startAudioLibrary() == AudioLibraryStart::Ready ? WriteProblem::NotConvertible : WriteProblem::LibraryUnavailable;
    }
    ProgressingSink progressing(sink, progress);
    PcmOutput out(progressing);
    if (const auto format = decoding->format(); format && !out.begin(*format))
        return WriteProblem::StorageFailed;
    const auto decoded = [&progress](DecodeStatus status) {
        if (status == DecodeStatus::SinkFailed)
            return progress.cancelled() ? WriteProblem::Cancelled : WriteProblem::StorageFailed;
        return status == DecodeStatus::Ok ? WriteProblem::None : WriteProblem::DecodingFailed;
    };
    SoundPacket packet;
    for (std::uint64_t from = packets.position(); packets.next(packet); from = packet.progress) {
        progressing.expect(from, packet.progress, decoding->framesOf(packet));
        if (timing) {
            const SoundTiming::Silence owed = timing->silenceBefore(packet, std::nullopt);
            if (owed.at) {
                out.silenceAt(*owed.at, owed.samples, owed.rate);
            } else if (owed.samples > 0 && !out.silence(owed.samples)) {
                return WriteProblem::StorageFailed;
            }
            timing->silenceWritten(owed.samples);
        }
        if (const WriteProblem problem = decoded(decoding->decode(packet, out)); problem != WriteProblem::None)
            return problem;
        if (const WriteProblem problem = reportAndCheck(progress, packet.progress); problem != WriteProblem::None)
            return problem;
    }
    if (progress.cancelled())
        return WriteProblem::Cancelled;
    if (packets.failed())
        return WriteProblem::SourceUnreadable;
    if (const WriteProblem problem = decoded(decoding->finish(out)); problem != WriteProblem::None)
        return problem;
    return out.begun() ? WriteProblem::None : WriteProblem::NotConvertible; // AAC that gave no frame
}

// Stored MP3 decoded as the stream of bytes it is copied as, silent frames for its timing included.
WriteProblem decodeMp3(PacketReader& packets, SoundTiming* timing, PcmSink& sink, Progress& progress) {
    Mp3Composer composer(packets, timing);
    Mp3ComposerInput input(composer);
    bool started = false, readFailed = false;
    const auto decoder = createStreamDecoder(input, started, readFailed);
    if (!decoder) {
        if (!started)
            return WriteProblem::LibraryUnavailable;
        if (progress.cancelled())
            return WriteProblem::Cancelled;
        return composer.failed() ? WriteProblem::SourceUnreadable : WriteProblem::NotConvertible;
    }
    const PcmFormat format{static_cast<std::uint32_t>(decoder->sampleRate()), 16, static_cast<std::uint16_t>(decoder->channels())};
    if (!sink.begin(format))
        return WriteProblem::StorageFailed;
    std::vector<std::int16_t> samples;
    for (;;) {
        samples.clear();
        if (!decoder->decode(samples))
            break;
        if (!sink.write(reinterpret_cast<const std::uint8_t*>(samples.data()), samples.size() / format.channels))
            return WriteProblem::StorageFailed;
        if (const WriteProblem problem = reportAndCheck(progress, input.progress()); problem != WriteProblem::None)
            return problem;
    }
    if (progress.cancelled())
        return WriteProblem::Cancelled;
    if (composer.failed())
        return WriteProblem::SourceUnreadable;
    if (decoder->failed())
        return WriteProblem::CutShort;
    return sink.frames() > 0 ? WriteProblem::None : WriteProblem::NoSamples;
}

// A new file claimed for the sound, and what became of it.
struct Claimed {
    std::string path;
    platform::File file;
    WriteProblem problem = WriteProblem::None;
    int systemError = 0;
};

Claimed claim(const SoundTarget& target, std::string_view extension) {
    Claimed claimed;
    if (claimNewFile([&] { return target.nextName(extension); }, claimed.path, claimed.file))
        return claimed;
    claimed.systemError = claimed.file.error();
    claimed.problem = platform::isStorageError(claimed.systemError) ? WriteProblem::StorageFailed : WriteProblem::CannotCreateFile;
    return claimed;
}

WrittenSound failed(WriteProblem problem, int systemError = 0) { return {problem, systemError, {}, {}}; }

std::uint32_t clampedCount(std::uint64_t count) { return static_cast<std::uint32_t>(std::min<std::uint64_t>(count, UINT32_MAX)); }

// The note of a sound whose range cannot be kept: the reason and what the file holds instead.
std::string wholeFramesNote(const std::string& problem) { return problem + "; the file plays all of its frames"; }

WrittenSound copyMp3(const SoundTraits& traits, PacketReader& packets, SoundTiming* timing, Claimed& out, bool gapless,
                     Progress& progress) {
    // Gapless: an Info frame in front of the frames says what of them the movie plays. Its room is
    // taken first; its figures are written once the frames are counted.
    InfoTrim info;
    std::vector<std::uint8_t> infoFrame;
    if (gapless && traits.mp3Playing) {
        info = infoTrim(*traits.mp3Playing);
        if (info.kind == InfoTrim::Kind::InfoFrame) {
            infoFrame = mp3InfoFrame(traits.mp3Playing->firstFrame, {});
            if (!out.file.write(infoFrame.data(), infoFrame.size()))
                return failed(WriteProblem::StorageFailed, out.file.error());
        }
    }
    Mp3Composer composer(packets, timing);
    std::uint64_t copied = 0;
    for (std::span<const std::uint8_t> bytes; !(bytes = composer.next()).empty();) {
        if (!out.file.write(bytes.data(), bytes.size()))
            return failed(WriteProblem::StorageFailed, out.file.error());
        copied += bytes.size();
        if (const WriteProblem problem = reportAndCheck(progress, composer.progress()); problem != WriteProblem::None)
            return failed(problem);
    }
    if (progress.cancelled())
        return failed(WriteProblem::Cancelled);
    if (composer.failed())
        return failed(WriteProblem::SourceUnreadable, EIO);
    const Mp3FrameCounter& frames = composer.frames();
    if (!infoFrame.empty()) {
        const Mp3InfoFacts facts{clampedCount(frames.frames()), clampedCount(infoFrame.size() + copied), info.delay, info.padding, true};
        infoFrame = mp3InfoFrame(traits.mp3Playing->firstFrame, facts);
        if (!out.file.seek(0) || !out.file.write(infoFrame.data(), infoFrame.size()))
            return failed(WriteProblem::StorageFailed, out.file.error());
    }
    if (!out.file.close())
        return failed(WriteProblem::StorageFailed, out.file.error());
    WrittenSound written;
    SoundElement& element = written.element;
    element = traits.declared;
    element.bitsPerSample = 16; // MP3 decodes to 16-bit samples, whatever the container says
    // The frames tell the rate, the channels and the length better than the container.
    if (!traits.mp3FramesKnown) {
        if (const auto& first = frames.firstFrame()) {
            element.sampleRate = first->sampleRate;
            element.channels = first->channels;
        }
    }
    if (frames.frames() > 0) {
        const std::uint64_t trimmed = infoFrame.empty() ? 0 : std::uint64_t{info.delay} + info.padding;
        element.sampleCount = clampedCount(frames.samples() > trimmed ? frames.samples() - trimmed : 0);
    }
    if (info.kind == InfoTrim::Kind::Impossible)
        written.note = wholeFramesNote(info.problem);
    return written;
}

// Decoded samples into a WAV, FLAC or MP3 file.
WrittenSound decodeInto(FileType type, const SoundTraits& traits, PacketReader& packets, SoundTiming* timing, Claimed& out,
                        bool gapless, Progress& progress) {
    const std::unique_ptr<FileSink> sink = makeFileSink(type, out.file, gapless);
    // Gapless: decoded MP3 is cut to the range the movie plays of it.
    std::optional<TrimmingSink> trimming;
    std::string note;
    if (gapless && storedAsMp3(traits) && traits.mp3Playing) {
        if (const DecodedTrim trim = decodedTrim(*traits.mp3Playing); !trim.possible)
            note = wholeFramesNote(trim.problem);
        else if (trim.head > 0 || trim.tail > 0)
            trimming.emplace(*sink, trim.head, trim.tail);
    }
    WriteProblem problem = decodeSound(traits, packets, timing, trimming ? static_cast<PcmSink&>(*trimming) : *sink, progress);
    if (problem == WriteProblem::StorageFailed && !sink->writeFailed()) // the encoder, not the disk
        problem = sink->libraryMissing() ? WriteProblem::LibraryUnavailable : WriteProblem::NotConvertible;
    if (problem == WriteProblem::None && type == FileType::Mp3 && sink->frames() == 0)
        problem = WriteProblem::NoSamples; // no MP3 file holds no frame
    if (problem != WriteProblem::None)
        return failed(problem, problem == WriteProblem::StorageFailed ? out.file.error() : 0);
    // Gapless: a sound the movie loops says where its loop lies, from where the movie's playing of
    // it starts (past an MP3 sound's seek, where the file keeps it).
    if (gapless && traits.loop) {
        const bool seekKept = !trimming && storedAsMp3(traits) && traits.mp3Playing && traits.mp3Playing->range.seek > 0;
        sink->keepLoop(*traits.loop, seekKept ? static_cast<std::uint64_t>(traits.mp3Playing->range.seek) : 0);
    }
    const DecodedLayout& layout = traits.layout;
    if (!sink->finish({layout.sampleRate, layout.bitsPerSample, layout.channels})) {
        if (sink->libraryMissing())
            return failed(WriteProblem::LibraryUnavailable);
        return failed(WriteProblem::StorageFailed, out.file.error() != 0 ? out.file.error() : EIO);
    }
    WrittenSound written;
    sink->describe(written.element);
    written.note = std::move(note);
    return written;
}

WrittenSound copyPacketsOf(const SoundTraits& traits, PacketReader& packets, Claimed& out, Progress& progress) {
    CopiedPackets copied;
    WriteProblem problem = copyPackets(traits, packets, out.file, progress, copied);
    if (problem == WriteProblem::StorageFailed && !out.file.writeFailed()) // the muxer, not the disk
        problem = WriteProblem::NotConvertible;
    if (problem != WriteProblem::None)
        return failed(problem, problem == WriteProblem::StorageFailed ? out.file.error() : 0);
    WrittenSound written;
    SoundElement& element = written.element;
    element.channels = static_cast<std::int16_t>(copied.channels);
    element.bitsPerSample = 16;
    element.sampleRate = copied.sampleRate;
    element.sampleCount = clampedCount(copied.samples);
    return written;
}

WrittenSound writeAs(Form form, const SoundTraits& traits, PacketReader& packets, SoundTiming* timing,
                     const SoundTarget& target, Progress& progress) {
    const FileType type = fileTypeOf(form, traits);
    Claimed out = claim(target, extensionOf(type));
    if (out.problem != WriteProblem::None)
        return failed(out.problem, out.systemError);
    // The tags go in once the file is complete, through a handle that outlives the form's own.
    const platform::File tagged = target.output.tags && target.tags ? out.file.duplicate() : platform::File();
    WrittenSound written;
    switch (form) {
    case Form::CopyMp3: written = copyMp3(traits, packets, timing, out, target.output.gapless, progress); break;
    case Form::EncodeMp3:
    case Form::DecodeWav:
    case Form::DecodeFlac: written = decodeInto(type, traits, packets, timing, out, target.output.gapless, progress); break;
    case Form::CopyPackets: written = copyPacketsOf(traits, packets, out, progress); break;
    }
    if (written.problem == WriteProblem::None && tagged.isOpen() && !writeTags(tagged, type, target.tags()))
        written = failed(WriteProblem::StorageFailed, EIO);
    if (written.problem != WriteProblem::None) {
        if (out.file.isOpen())
            out.file.close();
        platform::removeFile(out.path);
        return written;
    }
    written.element.path = out.path;
    written.element.written = 1;
    written.element.setFileType(type);
    return written;
}

} // namespace

std::string_view convertingCaption(OutputFormat format) {
    switch (format) {
    case OutputFormat::Mp3: return kConvertingToMp3;
    case OutputFormat::Wav: return kConvertingToWav;
    case OutputFormat::Flac: return kConvertingToFlac;
    case OutputFormat::Native: return kKeepingNativeCodecs;
    }
    return kConvertingToWav;
}

WriteProblem decodeSound(const SoundTraits& traits, PacketReader& packets, SoundTiming* timing, PcmSink& sink,
                         Progress& progress) {
    return storedAsMp3(traits) ? decodeMp3(packets, timing, sink, progress)
                             : decodePackets(traits, packets, timing, sink, progress);
}

WrittenSound writeSound(const SoundTraits& traits, PacketReader& packets, SoundTiming* timing, const SoundTarget& target,
                        Progress& progress) {
    const Form form = formFor(traits, target.output.format, timing != nullptr);
    WrittenSound written = writeAs(form, traits, packets, timing, target, progress);
    if (!target.keepStoredForm || !convertible(written.problem) || storedForm(traits) == form)
        return written;
    // Kept as it is stored: read once more from the start.
    if (!packets.rewind())
        return written;
    if (timing)
        timing->restart();
    return writeAs(storedForm(traits), traits, packets, timing, target, progress);
}

} // namespace tovarel
