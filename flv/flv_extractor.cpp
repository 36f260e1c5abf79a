// Reading an FLV file and writing its audio track.
#include "flv/flv_extractor.h"

#include "audio/sound_file_facts.h"

#include "audio/audio_library.h"
#include "audio/packet_feed.h"
#include "audio/silence_writer.h"
#include "audio/transcode.h"
#include "audio/wav_writer.h"
#include "core/bit_reader.h"
#include "core/output_folder.h"
#include "core/sound_format.h"
#include "core/numbered_output_names.h"
#include "flv/flv_tag_reader.h"
#include "platform/file_system.h"
#include "audio/adpcm_decoder.h"

#include <cerrno>
#include <cstring>

namespace tovarel {
namespace {

constexpr const char* kLoadingFlv = "Loading FLV...";
constexpr const char* kDecodingFlv = "Decoding FLV...";

// What the first audio tag's format makes of the track: the kind of file, and for WAV what it holds.
struct TrackLayout {
    FlvOutputKind kind = FlvOutputKind::None;
    DecodedLayout decoded;
};

TrackLayout layoutOf(SoundFormatByte header) {
    TrackLayout layout{FlvOutputKind::None, decodedLayout(header)};
    switch (header.format) {
    case SoundFormat::PcmNative:
    case SoundFormat::Adpcm:
    case SoundFormat::PcmLittleEndian:
    case SoundFormat::Nellymoser16k:
    case SoundFormat::Nellymoser8k:
    case SoundFormat::Nellymoser:
    case SoundFormat::G711ALaw:
    case SoundFormat::G711MuLaw:
    case SoundFormat::Speex: layout.kind = FlvOutputKind::Wav; break;
    case SoundFormat::Mp3:
    case SoundFormat::Mp38k: layout.kind = FlvOutputKind::Mp3; break;
    case SoundFormat::Aac: layout.kind = FlvOutputKind::Aac; break;
    default: break; // reserved and device-specific formats: no output
    }
    return layout;
}

const char* extensionOf(FlvOutputKind kind) {
    switch (kind) {
    case FlvOutputKind::Mp3: return ".mp3";
    case FlvOutputKind::Aac: return ".aac";
    default: return ".wav";
    }
}

} // namespace

FlvExtractor::FlvExtractor() { reset(); }

FlvExtractor::~FlvExtractor() { closeOutput(); }

void FlvExtractor::reset() {
    closeOutput(); // a finished extraction's file stays: it is the caller's now
    source_ = platform::File();
    version_ = 0;
    sampleRate_ = 0;
    bitsPerSample_ = 0;
    channels_ = 0;
    sampleCount_ = 0;
    outputPath_.clear();
    aac_ = AacConfig{0, 0, 0};
    aacConfigSeen_ = false;
    fileSize_ = firstTagPos_ = 0;
    format_ = SoundFormat::PcmNative;
    outputKind_ = FlvOutputKind::None;
    basePath_.clear();
    output_ = SoundOutput();
    sound_ = SoundFile{};
    audioTags_ = 0;
    timing_.reset();
    mp3Gaps_ = Mp3GapFiller{};
    aacGaps_.clear();
    aacFrames_ = 0;
    nellymoserBytes_ = 0;
    silentSamples_ = 0;
    mp3Frames_ = Mp3FrameCounter{};
    failure_ = {};
}

bool FlvExtractor::fail(FailureKind kind, std::string text, int systemError) {
    failure_ = failureOf(kind, std::move(text), systemError);
    return false;
}

SoundElement FlvExtractor::element() const {
    SoundElement sound;
    sound.channels = static_cast<std::int16_t>(channels_);
    sound.bitsPerSample = static_cast<std::uint16_t>(bitsPerSample_);
    sound.sampleRate = static_cast<std::uint32_t>(sampleRate_);
    sound.sampleCount = sampleCount_;
    sound.isMp3 = outputKind_ == FlvOutputKind::Mp3 ? 1 : 0;
    sound.path = outputPath_;
    sound.written = outputPath_.empty() ? 0 : 1;
    return sound;
}

bool FlvExtractor::load(const std::string& path, bool headerOnly) {
    reset();
    platform::File file = platform::File::openRead(path);
    if (!file)
        return fail(FailureKind::Unreadable, "cannot open the file", file.error());
    std::uint8_t header[kFlvHeaderSize];
    const auto count = file.read(header, sizeof header);
    if (!count)
        return fail(FailureKind::Unreadable, "cannot read the file", file.error());
    if (*count < sizeof header)
        return fail(FailureKind::NotASource, "not an FLV file: the file is shorter than the 9-byte FLV header");
    if (header[0] != 'F' || header[1] != 'L' || header[2] != 'V')
        return fail(FailureKind::NotASource, "not an FLV file: the file does not start with FLV");
    version_ = header[3];
    fileSize_ = file.size().value_or(0);
    // The data offset may point anywhere; 64 bits keep the sum from wrapping.
    firstTagPos_ = std::uint64_t{BitReader(header + 5, 4).readBits(32)} + kFlvPreviousTagSizeField;
    // The tags are read from the open file as the walk reaches them; nothing holds the whole file.
    if (!headerOnly) {
        file.adviseSequential();
        source_ = std::move(file);
    }
    return true;
}

bool FlvExtractor::prepareOutputBase(const std::string& path) {
    const auto base = outputBase(path, outputFolder_, kFlvOutputFolderName,
                                 [](const std::string& candidate) { return firstFreeNumberedName(candidate, ".mp3"); });
    if (!base)
        return fail(FailureKind::CannotCreateOutput, "cannot create files in the output folder " + outputFolder_);
    basePath_ = *base;
    return true;
}

bool FlvExtractor::walk(Progress& progress) {
    FlvTagReader tags(source_, fileSize_, firstTagPos_);
    progress.setPhasePosition(std::min(firstTagPos_, fileSize_));
    FlvTag tag;
    while (tags.next(tag)) {
        // An audio tag without data has no format byte to read.
        if (tag.type == kFlvAudioTag && tag.bodySize > 0) {
            ++audioTags_;
            const std::span<const std::uint8_t> body = tags.body(tag);
            if (body.empty())
                break;
            // A listing counts every audio tag, even of a format that cannot be converted.
            if (!handleAudioTag(body, tag.milliseconds) && output_.keeps())
                break;
        }
        progress.setPhasePosition(std::min(tags.position(), fileSize_));
        if (progress.cancelled() || output_.storage().failed)
            break;
    }
    source_ = platform::File(); // the source is not needed any more
    if (!tags.failed())
        return true;
    if (tags.error() != 0)
        fail(FailureKind::Unreadable, "cannot read the file", tags.error());
    else
        fail(FailureKind::Unreadable, "cannot read the file: it became shorter while it was read");
    failure_.where = "offset " + std::to_string(tags.position());
    return false;
}

std::uint64_t FlvExtractor::samplesOf(const std::uint8_t* payload, std::size_t size) {
    switch (format_) {
    case SoundFormat::PcmNative:
    case SoundFormat::PcmLittleEndian: {
        const std::uint64_t frameBytes = std::uint64_t(channels_) * (bitsPerSample_ / 8);
        return frameBytes == 0 ? 0 : size / frameBytes;
    }
    case SoundFormat::Mp3:
    case SoundFormat::Mp38k: {
        Mp3FrameCounter frames;
        frames.feed(payload, size);
        return frames.samples();
    }
    case SoundFormat::Adpcm: return AdpcmDecoder(channels_ == 2, bitsPerSample_ == 16).framesInPayload(payload, size);
    case SoundFormat::G711ALaw:
    case SoundFormat::G711MuLaw:
    case SoundFormat::Speex: return packetSamples(format_, payload, size);
    case SoundFormat::Aac: return size >= 2 && payload[0] != kAacSequenceHeader ? kAacFrameSamples : 0;
    case SoundFormat::Nellymoser16k:
    case SoundFormat::Nellymoser8k:
    case SoundFormat::Nellymoser: {
        // A packet is 64 bytes and 256 samples, and may run on into the next tag.
        const std::uint64_t before = nellymoserBytes_ / 64 * 256;
        nellymoserBytes_ += size;
        return nellymoserBytes_ / 64 * 256 - before;
    }
    default: return 0;
    }
}

void FlvExtractor::keepTimeBefore(std::uint32_t milliseconds, std::uint64_t samples) {
    const bool mp3 = format_ == SoundFormat::Mp3 || format_ == SoundFormat::Mp38k;
    // MP3 plays at its frames' rate and AAC at its configuration's, whatever the tag says.
    auto rate = static_cast<std::uint32_t>(mp3 && mp3Gaps_.lastFrame() ? mp3Gaps_.lastFrame()->sampleRate : sampleRate_);
    if (format_ == SoundFormat::Aac && aacConfigSeen_ && aac_.rateIndex < kAdtsSampleRates.size())
        rate = kAdtsSampleRates[aac_.rateIndex];
    if (format_ == SoundFormat::Aac && samples == 0)
        return; // a configuration, no sound: its timestamp places nothing
    const std::uint64_t owed = timing_->silenceBeforeTag(milliseconds, rate);
    if (format_ == SoundFormat::Aac) {
        // AAC frames are copied, not decoded: the silence goes in when the track is converted.
        const std::uint64_t silence = std::min(owed, kLongestGapSeconds * rate);
        if (silence > 0)
            aacGaps_.push_back({aacFrames_, silence, rate});
        aacFrames_ += samples;
        timing_->wrote(silence + samples);
        return;
    }
    std::uint64_t silence = 0;
    if (owed > 0 && !output_.storage().failed) {
        // A timestamp can jump by days: one gap gets at most an hour.
        const SilenceShape shape{mp3 ? &mp3Gaps_ : nullptr, channels_, static_cast<int>(bitsPerSample_)};
        silence = writeSilence(output_, sound_, shape, std::min(owed, kLongestGapSeconds * rate));
    }
    silentSamples_ += silence;
    timing_->wrote(silence + samples);
}

bool FlvExtractor::handleAudioTag(std::span<const std::uint8_t> body, std::uint32_t milliseconds) {
    if (outputKind_ == FlvOutputKind::None && !openOutput(body[0]))
        return false;
    // Every tag is read by the first tag's format.
    const std::uint8_t* payload = body.data() + 1;
    const std::size_t size = body.size() - 1;
    if (timing_)
        keepTimeBefore(milliseconds, samplesOf(payload, size));
    switch (format_) {
    case SoundFormat::PcmNative:
    case SoundFormat::PcmLittleEndian: writeOutput(payload, size); break;
    case SoundFormat::Mp3:
    case SoundFormat::Mp38k:
        mp3Frames_.feed(payload, size);
        writeOutput(payload, size);
        if (timing_)
            mp3Gaps_.noteFrames(payload, size);
        break;
    case SoundFormat::Adpcm: {
        if (!output_.keeps())
            break; // nothing keeps the decoded samples
        BitReader reader(payload, size);
        const AdpcmDecoder decoder(channels_ == 2, bitsPerSample_ == 16);
        decoder.decodeToEnd(reader, size, [this](const std::uint8_t* data, std::size_t bytes) {
            writeOutput(data, bytes);
            return !output_.storage().failed;
        });
        break;
    }
    case SoundFormat::G711ALaw:
    case SoundFormat::G711MuLaw:
    case SoundFormat::Speex: // each tag a packet
        if (packets_ && !writeDecoded(payload, size))
            return false;
        break;
    case SoundFormat::Nellymoser16k:
    case SoundFormat::Nellymoser8k:
    case SoundFormat::Nellymoser:
        if (nellymoser_ && !nellymoser_->feed(payload, size))
            output_.noteStorage(sound_.file.error());
        break;
    case SoundFormat::Aac: {
        if (size < 1)
            break;
        if (payload[0] == kAacSequenceHeader) {
            if (size >= 3) {
                aac_ = AacConfig::fromSequenceHeader(static_cast<std::uint16_t>((payload[1] << 8) | payload[2]));
                aacConfigSeen_ = true;
            }
            break;
        }
        if (size < 2)
            break; // a raw frame of no bytes
        const auto header = adtsHeader(aac_, size - 1);
        writeOutput(header.data(), header.size());
        writeOutput(payload + 1, size - 1);
        break;
    }
    default: return false;
    }
    return true;
}

bool FlvExtractor::openOutput(std::uint8_t formatByte) {
    const SoundFormatByte header = SoundFormatByte::parse(formatByte);
    const TrackLayout layout = layoutOf(header);
    format_ = header.format;
    sampleRate_ = static_cast<std::int32_t>(layout.decoded.sampleRate);
    bitsPerSample_ = layout.decoded.bitsPerSample;
    channels_ = layout.decoded.channels;
    if (layout.kind == FlvOutputKind::None) {
        if (!output_.keeps())
            return false; // a listing describes the format rather than failing
        return fail(FailureKind::UnsupportedSound, std::string("the audio is in a format that cannot be converted (") +
                                              std::string(soundFormatName(format_)) + ")");
    }
    outputKind_ = layout.kind;
    const char* extension = extensionOf(layout.kind);
    const auto nextName = [&] { return firstFreeNumberedName(basePath_, extension); };
    const bool claimed = layout.kind == FlvOutputKind::Wav
                             ? output_.claimWav(nextName, sound_, channels_ == 2, static_cast<std::uint16_t>(bitsPerSample_),
                                                static_cast<std::uint32_t>(sampleRate_))
                             : output_.claim(nextName, sound_);
    outputPath_ = sound_.path;
    if (!claimed) {
        if (!output_.storage().failed) // a full disk is reported as such when the walk ends
            fail(FailureKind::CannotCreateOutput, "cannot create the output file", sound_.file.error());
        return false;
    }
    if (isNellymoser(format_) && output_.keeps())
        nellymoser_ = std::make_unique<NellymoserDecoder>(
            [this](const std::int16_t* s, std::size_t n) { return sound_.file.write(s, n * 2); });
    if (keepTiming_ && output_.keeps())
        timing_.emplace();
    if (isPacketCodec(format_) && output_.keeps()) {
        packets_ = createPacketDecoder(format_, sampleRate_, channels_);
        if (!packets_) {
            discardOutput();
            return fail(FailureKind::DecodingFailed, std::string(kAudioLibraryFailureText));
        }
    }
    return true;
}

void FlvExtractor::writeOutput(const std::uint8_t* data, std::size_t size) {
    if (!output_.storage().failed)
        output_.write(sound_, data, size);
}

bool FlvExtractor::finishOutput() {
    if (!sound_.file.isOpen())
        return !output_.storage().failed;
    if (nellymoser_ && !nellymoser_->flush())
        output_.noteStorage(sound_.file.error()); // the decoder wrote to the file itself
    nellymoser_.reset();
    if (packets_)
        writeDecoded(nullptr, 0); // a failed decoder has said so in failure_
    packets_.reset();
    output_.finish(sound_);
    return !output_.storage().failed;
}

bool FlvExtractor::writeDecoded(const std::uint8_t* data, std::size_t size) {
    const bool decoded = feed_.feed(*packets_, format_, data, size, [this](const std::vector<std::int16_t>& samples) {
        if (!output_.storage().failed)
            output_.writeSamples(sound_, samples);
        return true; // a refused write is remembered by the output and ends the walk
    });
    if (!decoded)
        return fail(FailureKind::DecodingFailed, "the audio could not be decoded");
    return true;
}

void FlvExtractor::closeOutput() {
    nellymoser_.reset();
    packets_.reset();
    if (sound_.file.isOpen())
        sound_.file.close();
}

void FlvExtractor::discardOutput() {
    closeOutput();
    if (!outputPath_.empty())
        platform::removeFile(outputPath_);
    outputPath_.clear();
}

bool FlvExtractor::convertOutput(bool toMp3, Progress& progress) {
    const bool needed = toMp3 ? outputKind_ != FlvOutputKind::Mp3 : outputKind_ != FlvOutputKind::Wav;
    if (!needed)
        return true;
    TranscodeReport report;
    const TranscodeOutcome outcome = transcodeToFreeName(
        outputPath_, toMp3, [&] { return firstFreeNumberedName(basePath_, toMp3 ? ".mp3" : ".wav"); }, report, progress,
        aacGaps_);
    platform::removeFile(outputPath_); // the intermediate file goes in every case
    outputPath_.clear();
    switch (outcome) {
    case TranscodeOutcome::Done: break;
    case TranscodeOutcome::Cancelled: return fail(FailureKind::Cancelled, "cancelled");
    case TranscodeOutcome::LibraryUnavailable: return fail(FailureKind::DecodingFailed, std::string(kAudioLibraryFailureText));
    case TranscodeOutcome::WriteFailed:
        return fail(FailureKind::WriteFailed, "cannot write the sound", report.systemError != 0 ? report.systemError : EIO);
    case TranscodeOutcome::TargetNotCreated:
        return fail(FailureKind::CannotCreateOutput, "cannot create the output file", report.systemError);
    case TranscodeOutcome::ReadFailed:
        return fail(FailureKind::DecodingFailed, "the audio could not be converted: it could not be read to its end");
    default: return fail(FailureKind::DecodingFailed, "the audio could not be converted");
    }
    outputPath_ = report.target;
    outputKind_ = toMp3 ? FlvOutputKind::Mp3 : FlvOutputKind::Wav;
    return readBack();
}

// An MP3 track's rate and channels come from its first frame header, its length from all of them.
void FlvExtractor::takeMp3Properties() {
    if (const auto& first = mp3Frames_.firstFrame()) {
        sampleRate_ = static_cast<std::int32_t>(first->sampleRate);
        channels_ = first->channels;
    }
    sampleCount_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(mp3Frames_.samples() + silentSamples_, UINT32_MAX));
}

// The properties of a converted file, read back through the decoding source.
bool FlvExtractor::readBack() {
    const auto facts = decodeSoundFileFacts(outputPath_);
    if (!facts) {
        discardOutput();
        return fail(FailureKind::DecodingFailed, "the converted file cannot be read back");
    }
    sampleRate_ = static_cast<std::int32_t>(facts->sampleRate);
    bitsPerSample_ = facts->bitsPerSample;
    channels_ = facts->channels;
    sampleCount_ = facts->sampleCount;
    return true;
}

bool FlvExtractor::extract(const std::string& path, bool toMp3, Progress& progress) {
    progress.resetPhase();
    progress.setStatus(kLoadingFlv);
    // Only a conversion chooses (and probes) where its outputs go: a listing writes nothing.
    if (!load(path, false) || !prepareOutputBase(outputName_.empty() ? path : outputName_))
        return false;
    progress.beginPhase(fileSize_, kDecodingFlv);

    const bool readWhole = walk(progress);
    const bool finished = finishOutput();
    if (!readWhole) {
        discardOutput();
        return false;
    }
    if (progress.cancelled()) {
        discardOutput();
        return fail(FailureKind::Cancelled, "cancelled");
    }
    if (failure_ && !output_.storage().failed) { // the audio could not be decoded or written out
        discardOutput();
        return false;
    }
    if (!finished) {
        discardOutput();
        return fail(FailureKind::WriteFailed, "cannot write the sound", output_.storage().error);
    }
    if (outputPath_.empty()) {
        if (!failure_)
            fail(FailureKind::NoSound, "the file has no audio");
        return false;
    }

    // What the copied or decoded track holds, known from what was written.
    if (outputKind_ == FlvOutputKind::Mp3) {
        takeMp3Properties();
        bitsPerSample_ = 16;
    } else if (outputKind_ == FlvOutputKind::Wav) {
        const std::uint64_t frameBytes = std::uint64_t(channels_) * (bitsPerSample_ / 8);
        const std::uint64_t size = platform::fileSizeOf(outputPath_);
        sampleCount_ = static_cast<std::uint32_t>(size > kWavHeaderSize && frameBytes ? (size - kWavHeaderSize) / frameBytes : 0);
    }
    return convertOutput(toMp3, progress);
}

bool FlvExtractor::catalogue(const std::string& path, Progress& progress) {
    if (!load(path, false))
        return false;
    output_ = SoundOutput::listing();
    const bool readWhole = walk(progress);
    output_ = SoundOutput();
    if (!readWhole)
        return false;
    if (outputKind_ == FlvOutputKind::Mp3) {
        takeMp3Properties();
    } else if (outputKind_ == FlvOutputKind::Aac && aacConfigSeen_) {
        // AAC tags always claim 44 kHz stereo; the sequence header tells the truth.
        if (aac_.rateIndex < kAdtsSampleRates.size())
            sampleRate_ = kAdtsSampleRates[aac_.rateIndex];
        if (aac_.channelConfig >= 1 && aac_.channelConfig <= 7)
            channels_ = aac_.channelConfig == 7 ? 8 : static_cast<std::int32_t>(aac_.channelConfig);
    }
    return true;
}

} // namespace tovarel
