// Finding the sounds of an SWF movie in one walk of its tags.
#include "swf/swf_catalogue.h"

#include "audio/adpcm_decoder.h"
#include "audio/nellymoser_tables.h"
#include "audio/packet_feed.h"
#include "core/bit_reader.h"
#include "core/mp3_frame_header.h"
#include "swf/sound_style_reader.h"
#include "swf/symbol_names.h"

#include <algorithm>

namespace tovarel {
namespace {

constexpr std::uint32_t kStreamHeadSize = 4;        // playback byte, format byte, samples per block
constexpr std::uint32_t kDefineSoundHeaderSize = 7; // sound id, format byte, sample count
constexpr std::uint32_t kMp3SeekSize = 2;           // MP3 sound data starts with a seek value
constexpr std::uint32_t kMp3BlockHeaderSize = 4;    // MP3 stream block: sample count, seek value

std::uint32_t saturatingAdd(std::uint32_t a, std::uint64_t b) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{a} + b, UINT32_MAX));
}

std::uint32_t clampedCount(std::uint64_t count) { return static_cast<std::uint32_t>(std::min<std::uint64_t>(count, UINT32_MAX)); }

// The samples Nellymoser data of `bytes` decodes to: 256 for each 64-byte block, a last partial
// block completed with zeros.
std::uint64_t nellymoserSamples(std::uint64_t bytes) {
    using namespace nellymoser;
    return (bytes + kBlockBytes - 1) / kBlockBytes * kBlockSamples;
}

// What a sound of this stored format decodes to, as the movie declares it.
SoundTraits traitsOf(SoundRole role, std::uint16_t id, std::uint16_t timeline, SoundFormatByte stored) {
    SoundTraits traits;
    traits.origin = SoundOrigin{role, id, timeline, stored.format, 0, 0};
    traits.stored = stored;
    traits.layout = decodedLayout(stored);
    traits.declared.channels = static_cast<std::int16_t>(traits.layout.channels);
    traits.declared.bitsPerSample = traits.layout.bitsPerSample;
    traits.declared.sampleRate = traits.layout.sampleRate;
    traits.declared.setFileType(stored.format == SoundFormat::Mp3 ? FileType::Mp3 : FileType::Wav);
    traits.declared.written = 1;
    return traits;
}

// MP3 frames know their rate and channels better than the tag: movies exist whose tag says
// 11025 Hz over 16000 Hz frames, and MP3 has rates no SWF rate code can express.
void takeMp3Parameters(SoundTraits& traits, const std::uint8_t* data, std::size_t size, bool& found) {
    if (found)
        return;
    if (const auto header = findFirstMp3Frame(data, size)) {
        traits.declared.sampleRate = header->sampleRate;
        traits.declared.channels = header->channels;
        found = true;
    }
}

// An MP3 sound's length and sample size from its frames: every frame counts, whatever the tag or
// the blocks say (a real movie's tag counts no samples over 2 s of frames). Without frames the
// count stays as it was.
void takeMp3Length(SoundElement& element, const Mp3FrameCounter& frames) {
    element.bitsPerSample = 16; // MP3 decodes to 16-bit samples, whatever the tag says
    if (frames.frames() > 0)
        element.sampleCount = clampedCount(frames.samples());
}

} // namespace

SwfPiece SwfCatalogue::pieceOf(const std::uint8_t* data, std::size_t size, std::uint32_t frame) const {
    return SwfPiece{static_cast<std::uint32_t>(data - image_), static_cast<std::uint32_t>(size), frame};
}

void SwfCatalogue::skip(SoundRole role, std::uint16_t id, std::optional<SoundFormat> format, SkipReason reason) {
    skipped_.push_back({places_++, SkippedSound{role, id, stream_.timeline, format, reason, 0}});
}

void SwfCatalogue::enterSprite(std::uint16_t id) {
    streamStack_.push_back(std::move(stream_));
    stream_ = Stream{};
    stream_.timeline = id;
}

void SwfCatalogue::leaveSprite() {
    closeStream();
    if (streamStack_.empty())
        return;
    stream_ = std::move(streamStack_.back());
    streamStack_.pop_back();
}

void SwfCatalogue::showFrame() { ++stream_.frame; }

void SwfCatalogue::otherTag(SwfTag type, std::span<const std::uint8_t> tag) {
    if (type == SwfTag::ExportAssets || type == SwfTag::SymbolClass)
        readSymbolNames(tag, [this](std::uint16_t id, const std::string& name) { symbolNames_.emplace(id, name); });
    if (type == SwfTag::StartSound)
        startSound(tag);
}

void SwfCatalogue::startSound(std::span<const std::uint8_t> tag) {
    BitReader body(tag.data(), tag.size());
    const std::uint16_t id = body.readU16();
    const auto style = readSoundStyle(body);
    const auto sound = eventSounds_.find(id);
    if (!style || style->syncStop || style->loops < 2 || sound == eventSounds_.end())
        return;
    std::optional<PlayedLoop>& loop = sounds_[sound->second].traits.loop;
    if (!loop) // the first that loops it
        loop = PlayedLoop{style->inPoint.value_or(0), style->outPoint, style->loops};
}

void SwfCatalogue::defineSound(std::span<const std::uint8_t> tag) {
    if (tag.size() < kDefineSoundHeaderSize) {
        // Nothing is read past the tag: the id only when the tag holds it.
        const std::uint16_t id = tag.size() >= 2 ? BitReader(tag.data(), 2).readU16() : 0;
        skip(SoundRole::Event, id, std::nullopt, SkipReason::ShorterThanFields);
        return;
    }
    BitReader body(tag.data(), tag.size());
    const std::uint16_t id = body.readU16();
    const SoundFormatByte format = SoundFormatByte::parse(body.readU8());
    const std::uint32_t declaredCount = body.readU32();
    const std::uint8_t* data = tag.data() + kDefineSoundHeaderSize;
    std::size_t size = tag.size() - kDefineSoundHeaderSize;

    SwfSound sound;
    sound.traits = traitsOf(SoundRole::Event, id, stream_.timeline, format);
    SoundElement& element = sound.traits.declared;
    element.sampleCount = declaredCount;
    switch (format.format) {
    case SoundFormat::Mp3: {
        if (size < kMp3SeekSize) {
            skip(SoundRole::Event, id, format.format, SkipReason::ShorterThanFields);
            return;
        }
        const auto seek = static_cast<std::int16_t>(BitReader(data, kMp3SeekSize).readU16());
        data += kMp3SeekSize;
        size -= kMp3SeekSize;
        bool found = false;
        takeMp3Parameters(sound.traits, data, size, found);
        Mp3FrameCounter frames;
        frames.feed(data, size);
        takeMp3Length(element, frames);
        sound.traits.mp3FramesKnown = true;
        if (const auto& first = frames.firstFrame())
            sound.traits.mp3Playing = Mp3Playing{{seek, declaredCount}, *first, frames.samples()};
        break;
    }
    case SoundFormat::Adpcm: {
        // Decode no more frames than the data holds, whatever the tag claims.
        const AdpcmDecoder decoder(format.stereo, format.sixteenBit);
        element.sampleCount = clampedCount(std::min<std::uint64_t>(declaredCount, decoder.framesInPayload(data, size)));
        sound.framesPerPiece = element.sampleCount;
        break;
    }
    case SoundFormat::G711ALaw:
    case SoundFormat::G711MuLaw:
    case SoundFormat::Speex:
        element.sampleCount = clampedCount(packetSamples(format.format, data, size));
        if (element.sampleCount == 0) { // not a single Speex frame could be found
            skip(SoundRole::Event, id, format.format, SkipReason::DecodingFailed);
            return;
        }
        break;
    case SoundFormat::PcmNative:
    case SoundFormat::PcmLittleEndian: // the data's whole frames, whatever the tag says
        element.sampleCount = clampedCount(size / (std::size_t{sound.traits.layout.channels} * (sound.traits.layout.bitsPerSample / 8u)));
        break;
    case SoundFormat::Nellymoser16k:
    case SoundFormat::Nellymoser8k:
    case SoundFormat::Nellymoser: // what the data's blocks decode to, the last one completed
        element.sampleCount = clampedCount(nellymoserSamples(size));
        break;
    default: // formats 9, 10 and 12 to 15: no file, no number used
        skip(SoundRole::Event, id, format.format, SkipReason::UnsupportedFormat);
        return;
    }
    sound.pieces.push_back(pieceOf(data, size, 0));
    sound.bytes = size;
    sound.place = places_++;
    eventSounds_[id] = sounds_.size();
    sounds_.push_back(std::move(sound));
}

void SwfCatalogue::streamHead(std::span<const std::uint8_t> tag) {
    if (tag.size() < kStreamHeadSize) { // too short to hold a head: never read into the next tag
        skip(SoundRole::Stream, 0, std::nullopt, SkipReason::ShorterThanFields);
        return;
    }
    closeStream(); // a second head ends the first stream
    BitReader body(tag.data(), tag.size());
    body.skip(1); // the playback format
    const SoundFormatByte stored = SoundFormatByte::parse(body.readU8());
    stream_.format = stored.format;
    stream_.samplesPerBlock = body.readU16();
    if (stored.format == SoundFormat::Mp3 && tag.size() >= kStreamHeadSize + kMp3SeekSize)
        stream_.latencySeek = static_cast<std::int16_t>(body.readU16());
    stream_.headSeen = true;
    stream_.headFrame = stream_.frame;
    stream_.supported = isSwfSoundFormatHandled(stored.format);

    // The head takes the stream's number, whether a file comes of it or not.
    SwfSound sound;
    sound.traits = traitsOf(SoundRole::Stream, 0, stream_.timeline, stored);
    sound.numberOnly = !stream_.supported;
    if (stored.format == SoundFormat::Adpcm)
        sound.framesPerPiece = stream_.samplesPerBlock;
    stream_.sound = sounds_.size();
    sounds_.push_back(std::move(sound));
}

void SwfCatalogue::streamBlock(std::span<const std::uint8_t> tag) {
    const std::uint8_t* data = tag.data();
    std::size_t size = tag.size();
    if (!stream_.headSeen) {
        ++stream_.headlessBlocks;
        return;
    }
    if (!stream_.supported) {
        ++stream_.unsupportedBlocks; // a format without output: the block is not counted
        return;
    }
    if (!stream_.firstBlockFrame)
        stream_.firstBlockFrame = stream_.frame;
    SwfSound& sound = sounds_[*stream_.sound];
    const DecodedLayout& layout = sound.traits.layout;
    switch (stream_.format) {
    case SoundFormat::Mp3:
        if (size < kMp3BlockHeaderSize)
            return;
        stream_.sampleCount = saturatingAdd(stream_.sampleCount, BitReader(data, 2).readU16());
        data += kMp3BlockHeaderSize;
        size -= kMp3BlockHeaderSize;
        takeMp3Parameters(sound.traits, data, size, stream_.frameHeaderSeen);
        stream_.mp3Frames.feed(data, size);
        break;
    case SoundFormat::PcmNative:
    case SoundFormat::PcmLittleEndian: {
        // The block's bytes count, whatever the head says.
        const std::size_t frameBytes = std::size_t{layout.channels} * (layout.bitsPerSample / 8u);
        stream_.sampleCount = saturatingAdd(stream_.sampleCount, frameBytes == 0 ? 0 : size / frameBytes);
        break;
    }
    case SoundFormat::G711ALaw:
    case SoundFormat::G711MuLaw:
    case SoundFormat::Speex: // the block's data counts, whatever the head says
        stream_.sampleCount = saturatingAdd(stream_.sampleCount, packetSamples(stream_.format, data, size));
        break;
    case SoundFormat::Adpcm: // each block decodes to the head's samples per block
        stream_.sampleCount = saturatingAdd(stream_.sampleCount, stream_.samplesPerBlock);
        break;
    default: // Nellymoser: its blocks run on from one block tag into the next
        stream_.nellymoserBytes += size;
        stream_.sampleCount = clampedCount(nellymoserSamples(stream_.nellymoserBytes));
        break;
    }
    sound.pieces.push_back(pieceOf(data, size, stream_.frame - stream_.headFrame));
    sound.bytes += size;
    ++stream_.blocks;
}

void SwfCatalogue::closeStream() {
    if (stream_.headlessBlocks > 0)
        skip(SoundRole::Stream, 0, std::nullopt, SkipReason::BlocksWithoutHead);
    if (stream_.unsupportedBlocks > 0)
        skip(SoundRole::Stream, 0, stream_.format, SkipReason::UnsupportedFormat);
    if (stream_.sound && !sounds_[*stream_.sound].numberOnly) {
        SwfSound& sound = sounds_[*stream_.sound];
        SoundElement& element = sound.traits.declared;
        element.sampleCount = stream_.sampleCount;
        if (stream_.format == SoundFormat::Mp3) {
            takeMp3Length(element, stream_.mp3Frames); // the frames, not the blocks' sample counts
            sound.traits.mp3FramesKnown = true;
            // A stream plays from its latency on, its blocks' sample counts.
            if (const auto& first = stream_.mp3Frames.firstFrame(); first && stream_.latencySeek != 0)
                sound.traits.mp3Playing =
                    Mp3Playing{{stream_.latencySeek, stream_.sampleCount}, *first, stream_.mp3Frames.samples()};
        }
        sound.traits.origin.blocks = stream_.blocks;
        sound.traits.origin.firstFrame = stream_.firstBlockFrame.value_or(0);
        if (element.sampleCount > 0) {
            sound.place = places_++;
        } else {
            // Nothing to hear: a head no block follows says nothing; blocks too short for one
            // sample are a sound that gives no file, and are named.
            sound.numberOnly = true;
            if (stream_.blocks > 0)
                skip(SoundRole::Stream, 0, stream_.format, SkipReason::ShorterThanOneSample);
        }
    }
    resetStream();
}

void SwfCatalogue::resetStream() {
    const std::uint16_t timeline = stream_.timeline;
    const std::uint32_t frame = stream_.frame;
    stream_ = Stream{};
    stream_.timeline = timeline;
    stream_.frame = frame;
}

} // namespace tovarel
