// Turning the sound tags of a walked SWF image into sound files and the elements that tell of them.
#include "swf/swf_sound_writer.h"

#include "audio/adpcm_decoder.h"
#include "audio/audio_library.h"
#include "audio/silence_writer.h"
#include "core/mp3_frame_header.h"
#include "core/sound_format.h"
#include "core/speex_frames.h"
#include "core/numbered_output_names.h"
#include "swf/output_names.h"
#include "swf/symbol_names.h"

namespace tovarel {
namespace {

constexpr std::uint32_t kStreamHeadSize = 4;       // playback byte, format byte, samples per block
constexpr std::uint32_t kDefineSoundHeaderSize = 7; // sound id, format byte, sample count
constexpr std::uint32_t kMp3SeekSize = 2;           // MP3 sound data starts with a seek value
constexpr std::uint32_t kMp3BlockHeaderSize = 4;    // MP3 stream block: sample count, seek value

// MP3 frames know their rate and channels better than the tag: movies exist whose tag says
// 11025 Hz over 16000 Hz frames, and MP3 has rates no SWF rate code can express.
void takeMp3Parameters(SoundElement& element, const std::uint8_t* data, std::size_t size, bool& found) {
    if (found)
        return;
    if (const auto header = findFirstMp3Frame(data, size)) {
        element.sampleRate = header->sampleRate;
        element.channels = header->channels;
        found = true;
    }
}

std::uint32_t saturatingAdd(std::uint32_t a, std::uint32_t b) { return a > UINT32_MAX - b ? UINT32_MAX : a + b; }

// Flash's frame rate can be as low as 1/256 frame a second, so a few empty frames could ask for
// days of silence: one gap gets at most an hour.
constexpr std::uint64_t kLongestGapSeconds = 3600;

std::uint32_t clampedCount(std::uint64_t count) { return static_cast<std::uint32_t>(std::min<std::uint64_t>(count, UINT32_MAX)); }

} // namespace

void takeMp3Length(SoundElement& element, const std::uint8_t* data, std::size_t size) {
    Mp3FrameCounter frames;
    frames.feed(data, size);
    takeMp3Length(element, frames);
}

void takeMp3Length(SoundElement& element, const Mp3FrameCounter& frames) {
    element.bitsPerSample = 16; // MP3 decodes to 16-bit samples, whatever the tag says
    if (frames.frames() > 0)
        element.sampleCount = static_cast<std::uint32_t>(std::min<std::uint64_t>(frames.samples(), UINT32_MAX));
}

SwfSoundWriter::SwfSoundWriter(SoundOutput& output, std::string basePath)
    : output_(output), basePath_(std::move(basePath)) {}

SwfSoundWriter::~SwfSoundWriter() { closeStream(); }

void SwfSoundWriter::enterSprite(std::uint16_t id) {
    streamStack_.push_back(std::move(stream_));
    resetStream();
    stream_.timeline = id;
    stream_.frame = 0;
}

void SwfSoundWriter::showFrame() {
    ++stream_.frame;
    if (stream_.timing)
        stream_.timing->frameShown();
}

void SwfSoundWriter::keepTimeBefore(std::uint64_t blockSamples) {
    if (!stream_.timing || !stream_.open || stream_.undecodable)
        return;
    const std::uint64_t owed = stream_.timing->silenceBeforeBlock(stream_.element.sampleRate);
    const std::uint64_t silence = owed > 0 ? writeSilence(std::min(owed, kLongestGapSeconds * stream_.element.sampleRate)) : 0;
    stream_.silentSamples += silence;
    stream_.timing->wrote(silence + blockSamples);
}

std::uint64_t SwfSoundWriter::writeSilence(std::uint64_t samples) {
    const SoundElement& element = stream_.element;
    const SilenceShape shape{stream_.format == SoundFormat::Mp3 ? &stream_.mp3Gaps : nullptr, element.channels,
                             element.bitsPerSample};
    return tovarel::writeSilence(output_, stream_.sound, shape, samples);
}

void SwfSoundWriter::leaveSprite() {
    closeStream();
    if (streamStack_.empty())
        return;
    stream_ = std::move(streamStack_.back());
    streamStack_.pop_back();
}

void SwfSoundWriter::otherTag(SwfTag type, std::span<const std::uint8_t> tag) {
    if (type == SwfTag::ExportAssets || type == SwfTag::SymbolClass)
        readSymbolNames(tag, [this](std::uint16_t id, const std::string& name) { symbolNames_.emplace(id, name); });
}

bool SwfSoundWriter::claimSound(SoundElement& element, SoundFile& sound, std::optional<std::uint16_t> eventId) {
    const char* extension = element.isMp3 ? ".mp3" : ".wav";
    const auto named = eventId ? fileNames_.find(*eventId) : fileNames_.end();
    std::function<std::string()> nextName = [&] { return nextFreeSwfOutputName(basePath_, nextNumber_, extension); };
    if (named != fileNames_.end()) {
        nextFreeSwfOutputName(basePath_, nextNumber_, extension); // its number, used up as by default
        const std::string base = exportedSoundBase(basePath_, named->second);
        nextName = [base, extension] { return firstFreeNumberedName(base, extension); };
    }
    const bool claimed = element.isMp3 ? output_.claim(nextName, sound)
                                       : output_.claimWav(nextName, sound, element.channels == 2, element.bitsPerSample,
                                                          element.sampleRate);
    element.path = sound.path;
    return claimed;
}

bool SwfSoundWriter::writePackets(PacketDecoder& decoder, SoundFile& sound, SoundFormat format, const std::uint8_t* data,
                                  std::size_t size) {
    return packets_.feed(decoder, format, data, size,
                         [&](const std::vector<std::int16_t>& samples) { return output_.writeSamples(sound, samples); });
}

bool SwfSoundWriter::writeAdpcm(SoundFile& sound, BitReader& body, std::uint32_t frames, bool stereo, bool sixteenBit) {
    // Decoded a piece at a time: a short movie may hold a sound that decodes to gigabytes.
    return AdpcmDecoder(stereo, sixteenBit).decode(body, frames, [&](const std::uint8_t* data, std::size_t size) {
        return output_.write(sound, data, size);
    });
}

void SwfSoundWriter::skip(bool stream, std::uint16_t id, std::optional<SoundFormat> format, SkipReason reason,
                          int systemError) {
    skipped_.push_back(SkippedSound{stream, id, stream_.timeline, format, reason, systemError});
}

void SwfSoundWriter::defineSound(std::span<const std::uint8_t> tag) {
    if (tag.size() < kDefineSoundHeaderSize) {
        // Nothing is read past the tag: the id only when the tag holds it.
        const std::uint16_t id = tag.size() >= 2 ? BitReader(tag.data(), 2).readU16() : 0;
        skip(false, id, std::nullopt, SkipReason::ShorterThanFields);
        return;
    }
    BitReader body(tag.data(), tag.size());
    const std::uint16_t id = body.readU16();
    const SoundFormatByte format = SoundFormatByte::parse(body.readU8());
    const std::uint32_t declaredCount = body.readU32();
    const std::uint8_t* data = tag.data() + kDefineSoundHeaderSize;
    std::size_t size = tag.size() - kDefineSoundHeaderSize;

    SoundElement element;
    const DecodedLayout layout = decodedLayout(format);
    element.channels = static_cast<std::int16_t>(layout.channels);
    element.bitsPerSample = layout.bitsPerSample;
    element.sampleRate = layout.sampleRate;
    element.sampleCount = declaredCount;
    const SwfSoundOrigin origin{false, id, stream_.timeline, format.format, 0};

    switch (format.format) {
    case SoundFormat::Mp3: {
        if (size < kMp3SeekSize) {
            skip(false, id, format.format, SkipReason::ShorterThanFields);
            return;
        }
        data += kMp3SeekSize;
        size -= kMp3SeekSize;
        element.isMp3 = 1;
        bool found = false;
        takeMp3Parameters(element, data, size, found);
        takeMp3Length(element, data, size);
        break;
    }
    case SoundFormat::Nellymoser16k:
    case SoundFormat::Nellymoser8k:
    case SoundFormat::Nellymoser:
        break;
    case SoundFormat::Adpcm: {
        // Decode no more frames than the data holds, whatever the tag claims.
        const AdpcmDecoder decoder(format.stereo, format.sixteenBit);
        element.sampleCount = static_cast<std::uint32_t>(std::min<std::uint64_t>(declaredCount, decoder.framesInPayload(data, size)));
        break;
    }
    case SoundFormat::G711ALaw:
    case SoundFormat::G711MuLaw:
    case SoundFormat::Speex:
        element.sampleCount = clampedCount(packetSamples(format.format, data, size));
        if (element.sampleCount == 0) { // not a single Speex frame could be found
            skip(false, id, format.format, SkipReason::DecodingFailed);
            return;
        }
        break;
    case SoundFormat::PcmNative:
    case SoundFormat::PcmLittleEndian: break;
    default: // formats 9, 10 and 12 to 15: no file, no number used
        skip(false, id, format.format, SkipReason::UnsupportedFormat);
        return;
    }

    SoundFile sound;
    if (!claimSound(element, sound, id)) {
        if (!output_.storage().failed) // a full disk fails the whole conversion instead
            skip(false, id, format.format, SkipReason::CannotCreateFile, sound.file.error());
        return;
    }
    bool ok = true;
    if (output_.keeps()) { // a listing's output keeps nothing: no decoding for it
        switch (format.format) {
        case SoundFormat::Adpcm: {
            BitReader adpcm(data, size);
            ok = writeAdpcm(sound, adpcm, element.sampleCount, format.stereo, format.sixteenBit);
            break;
        }
        case SoundFormat::Nellymoser16k:
        case SoundFormat::Nellymoser8k:
        case SoundFormat::Nellymoser: {
            NellymoserDecoder decoder(&sound.file);
            ok = decoder.feed(data, size) && decoder.flush();
            if (!ok)
                output_.noteStorage(sound.file.error());
            break;
        }
        case SoundFormat::G711ALaw:
        case SoundFormat::G711MuLaw:
        case SoundFormat::Speex: {
            const auto decoder = createPacketDecoder(format.format, static_cast<int>(layout.sampleRate), layout.channels);
            if (!decoder) {
                output_.discard(sound);
                skip(false, id, format.format, SkipReason::NoDecoder);
                return;
            }
            ok = writePackets(*decoder, sound, format.format, data, size) &&
                 writePackets(*decoder, sound, format.format, nullptr, 0);
            if (!ok && !output_.storage().failed) {
                output_.discard(sound);
                skip(false, id, format.format, SkipReason::DecodingFailed);
                return;
            }
            break;
        }
        default: ok = output_.write(sound, data, size); break; // PCM and MP3 as stored
        }
    }
    if (!ok) {
        output_.discard(sound);
        return;
    }
    if (!output_.finish(sound))
        return;
    element.written = 1;
    appendElement(element, origin);
}

void SwfSoundWriter::streamBlock(std::span<const std::uint8_t> tag) {
    const std::uint8_t* data = tag.data();
    std::size_t size = tag.size();
    SoundElement& element = stream_.element;
    if (!stream_.headSeen) {
        ++stream_.headlessBlocks;
        return;
    }
    if (!stream_.firstBlockFrame)
        stream_.firstBlockFrame = stream_.frame;
    switch (stream_.format) {
    case SoundFormat::Mp3: {
        if (size < kMp3BlockHeaderSize)
            return;
        element.sampleCount = saturatingAdd(element.sampleCount, std::uint32_t{BitReader(data, 2).readU16()});
        data += kMp3BlockHeaderSize;
        size -= kMp3BlockHeaderSize;
        takeMp3Parameters(element, data, size, stream_.frameHeaderSeen);
        const std::uint64_t before = stream_.mp3Frames.samples();
        stream_.mp3Frames.feed(data, size);
        keepTimeBefore(stream_.mp3Frames.samples() - before);
        if (stream_.open)
            output_.write(stream_.sound, data, size);
        if (stream_.timing)
            stream_.mp3Gaps.noteFrames(data, size);
        break;
    }
    case SoundFormat::PcmNative:
    case SoundFormat::PcmLittleEndian: {
        // The block's bytes count, whatever the head says.
        const std::size_t frameBytes = std::size_t{static_cast<std::uint16_t>(element.channels)} * (element.bitsPerSample / 8);
        const std::size_t samples = frameBytes == 0 ? 0 : size / frameBytes;
        element.sampleCount = saturatingAdd(element.sampleCount, clampedCount(samples));
        keepTimeBefore(samples);
        if (stream_.open)
            output_.write(stream_.sound, data, size);
        break;
    }
    case SoundFormat::Adpcm:
        element.sampleCount = saturatingAdd(element.sampleCount, stream_.samplesPerBlock);
        if (stream_.timing) {
            const AdpcmDecoder decoder(element.channels == 2, element.bitsPerSample == 16);
            keepTimeBefore(std::min<std::uint64_t>(stream_.samplesPerBlock, decoder.framesInPayload(data, size)));
        }
        if (stream_.open && output_.keeps()) {
            // Each block carries its own ADPCM header.
            BitReader block(data, size);
            writeAdpcm(stream_.sound, block, stream_.samplesPerBlock, element.channels == 2, element.bitsPerSample == 16);
        }
        break;
    case SoundFormat::G711ALaw:
    case SoundFormat::G711MuLaw:
    case SoundFormat::Speex: {
        // The block's data counts, whatever the head says.
        const std::uint64_t samples = packetSamples(stream_.format, data, size);
        element.sampleCount = saturatingAdd(element.sampleCount, clampedCount(samples));
        keepTimeBefore(samples);
        if (stream_.open && stream_.packets && !stream_.undecodable &&
            !writePackets(*stream_.packets, stream_.sound, stream_.format, data, size) &&
            !output_.storage().failed) {
            stream_.undecodable = true;
            stream_.failedBy = SkipReason::DecodingFailed;
        }
        break;
    }
    case SoundFormat::Nellymoser16k:
    case SoundFormat::Nellymoser8k:
    case SoundFormat::Nellymoser:
        element.sampleCount = saturatingAdd(element.sampleCount, stream_.samplesPerBlock);
        if (stream_.timing) {
            // A packet is 64 bytes and 256 samples, and may run on into the next block.
            const std::uint64_t before = stream_.nellymoserBytes / 64 * 256;
            stream_.nellymoserBytes += size;
            keepTimeBefore(stream_.nellymoserBytes / 64 * 256 - before);
        }
        if (stream_.open && stream_.decoder && !stream_.decoder->feed(data, size))
            output_.noteStorage(stream_.sound.file.error());
        break;
    default: // a format without output: the block is not counted
        ++stream_.unsupportedBlocks;
        return;
    }
    ++stream_.blocks;
}

void SwfSoundWriter::streamHead(std::span<const std::uint8_t> tag) {
    if (tag.size() < kStreamHeadSize) { // too short to hold a head: never read into the next tag
        skip(true, 0, std::nullopt, SkipReason::ShorterThanFields);
        return;
    }
    closeStream(); // a second head ends the first stream
    BitReader body(tag.data(), tag.size());
    body.skip(1); // the playback format
    const SoundFormatByte stored = SoundFormatByte::parse(body.readU8());
    const SoundFormat format = stored.format;
    stream_.format = format;
    stream_.samplesPerBlock = body.readU16();
    stream_.headSeen = true;

    SoundElement& element = stream_.element;
    const DecodedLayout layout = decodedLayout(stored);
    element.sampleCount = 0;
    element.sampleRate = layout.sampleRate;
    element.bitsPerSample = layout.bitsPerSample;
    element.channels = static_cast<std::int16_t>(layout.channels);
    element.isMp3 = format == SoundFormat::Mp3 ? 1 : 0;

    if (!isSwfSoundFormatHandled(format)) {
        // The number is used up although no file is made; a listing names no files.
        element.path = output_.nameOnly([this] { return nextFreeSwfOutputName(basePath_, nextNumber_, ".wav"); });
        return;
    }
    if (!claimSound(element, stream_.sound))
        return;
    if (isNellymoser(format) && output_.keeps())
        stream_.decoder = std::make_unique<NellymoserDecoder>(&stream_.sound.file);
    if (isPacketCodec(format) && output_.keeps()) {
        stream_.packets = createPacketDecoder(format, static_cast<int>(layout.sampleRate), layout.channels);
        if (!stream_.packets) {
            output_.discard(stream_.sound);
            stream_.undecodable = true; // its blocks are counted, and the stream reported at its end
            return;
        }
    }
    stream_.open = 1;
    if (timingFrameRate_ && output_.keeps())
        stream_.timing.emplace(*timingFrameRate_);
}

void SwfSoundWriter::closeStream() {
    if (stream_.headlessBlocks > 0)
        skip(true, 0, std::nullopt, SkipReason::BlocksWithoutHead);
    if (stream_.unsupportedBlocks > 0)
        skip(true, 0, stream_.format, SkipReason::UnsupportedFormat);
    if (!stream_.headSeen) {
        resetStream();
        return;
    }
    SoundElement element = stream_.element;
    if (stream_.format == SoundFormat::Mp3)
        takeMp3Length(element, stream_.mp3Frames); // the frames, not the blocks' sample counts
    element.sampleCount = clampedCount(std::uint64_t{element.sampleCount} + stream_.silentSamples);
    const SwfSoundOrigin origin{true, 0, stream_.timeline, stream_.format, stream_.blocks, stream_.firstBlockFrame.value_or(0)};
    if (stream_.undecodable) {
        // No decoder, or one that failed: the stream is reported, nothing of it kept.
        if (stream_.open)
            output_.discard(stream_.sound);
        if (element.sampleCount > 0)
            skip(true, 0, stream_.format, stream_.failedBy);
    } else if (stream_.open) {
        bool written = !stream_.decoder || stream_.decoder->flush();
        stream_.decoder.reset();
        if (stream_.packets && !writePackets(*stream_.packets, stream_.sound, stream_.format, nullptr, 0))
            written = false;
        stream_.packets.reset();
        written = output_.finish(stream_.sound) && written;
        if (written && element.sampleCount > 0) {
            element.written = 1;
            appendElement(element, origin);
        } else {
            output_.discard(stream_.sound); // a head without blocks, or a write that failed
        }
    } else if (element.sampleCount > 0) {
        element.written = 0; // counted, but no file could be made
        appendElement(element, origin);
    }
    resetStream();
}

void SwfSoundWriter::resetStream() {
    const std::uint16_t timeline = stream_.timeline;
    const std::uint32_t frame = stream_.frame;
    stream_ = StreamState{};
    stream_.timeline = timeline;
    stream_.frame = frame;
}

void SwfSoundWriter::appendElement(const SoundElement& element, const SwfSoundOrigin& origin) {
    elements_.push_back(element);
    origins_.push_back(origin);
}

} // namespace tovarel
