// The tag walk of a loaded SWF image: timelines, sprites and their stream sounds.
#include "audio/wav_writer.h"
#include "core/sound_format.h"
#include "platform/file_system.h"
#include "swf/output_names.h"
#include "swf/swf_extractor.h"
#include "swf/stream_state.h"
#include "swf/swf_tag.h"

namespace tovarel {
namespace {

// Flash never nests DefineSprite tags, so a small bound costs nothing and keeps a hostile movie
// from exhausting the stack.
constexpr int kMaxSpriteDepth = 32;
constexpr std::uint32_t kSpriteHeaderSize = 4;  // sprite id, frame count
constexpr std::uint32_t kStreamHeadSize = 4;    // playback byte, format byte, samples per block

void report(Progress& progress, std::uint64_t position) {
    progress.setPhasePosition(position);
    progress.pump();
}

} // namespace

bool SwfExtractor::walk(bool nested, std::uint32_t end, Progress& progress) {
    if (nested)
        reader_.skip(kSpriteHeaderSize);
    else
        reader_.seek(firstTagOffset_);
    report(progress, reader_.position());

    while (reader_.position() < end) {
        if (end - reader_.position() < 2)
            break; // not even a tag header fits
        const std::uint16_t header = reader_.readU16();
        const auto type = static_cast<SwfTag>(header >> kSwfTagLengthBits);
        std::uint32_t length = header & kSwfTagShortLengthMask;
        if (length == kSwfTagLongLength) {
            if (end - reader_.position() < 4)
                break;
            length = reader_.readU32();
        }
        const auto start = static_cast<std::uint32_t>(reader_.position());
        // A tag that runs past its container ends this timeline; the subtraction cannot wrap.
        if (length > end - start)
            break;
        const std::uint32_t tagEnd = start + length;
        tagEnd_ = tagEnd;

        switch (type) {
        case SwfTag::DefineSound: handleDefineSound(start, tagEnd); break;
        case SwfTag::SoundStreamHead:
        case SwfTag::SoundStreamHead2: handleStreamHead(start, tagEnd); break;
        case SwfTag::SoundStreamBlock: handleStreamBlock(start, tagEnd); break;
        case SwfTag::DefineSprite: handleSprite(start, tagEnd, progress); break;
        default: break;
        }

        reader_.seek(tagEnd);
        report(progress, tagEnd);
        // Cancelled, or the disk is full: nothing more is written.
        if (progress.cancelled() || output_.storage().failed || type == SwfTag::End)
            break;
    }
    return true;
}

void SwfExtractor::handleSprite(std::uint32_t start, std::uint32_t end, Progress& progress) {
    if (end - start < kSpriteHeaderSize || spriteDepth_ >= kMaxSpriteDepth)
        return;
    const std::uint16_t spriteId = BitReader(imageData_ + start, 2).readU16();
    streamStack_.push_back(std::move(stream_));
    resetStream();
    stream_.timeline = spriteId;
    ++spriteDepth_;
    reader_.seek(start);
    walk(true, end, progress);
    --spriteDepth_;
    closeStream();
    stream_ = std::move(streamStack_.back());
    streamStack_.pop_back();
}

void SwfExtractor::resetStream() {
    const std::uint16_t timeline = stream_.timeline;
    stream_ = StreamState{};
    stream_.timeline = timeline;
}

void SwfExtractor::appendElement(const SoundElement& element, const SwfSoundOrigin& origin) {
    elements_.push_back(element);
    origins_.push_back(origin);
}

void SwfExtractor::handleStreamHead(std::uint32_t start, std::uint32_t end) {
    if (end - start < kStreamHeadSize)
        return; // too short to hold a head: never read into the next tag
    closeStream(); // a second head ends the first stream
    BitReader body(imageData_ + start, end - start);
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
    stream_.open = 1;
}

void SwfExtractor::closeStream() {
    if (!stream_.headSeen) {
        resetStream();
        return;
    }
    SoundElement element = stream_.element;
    if (stream_.format == SoundFormat::Mp3)
        takeMp3Length(element, stream_.mp3Frames); // the frames, not the blocks' sample counts
    const SwfSoundOrigin origin{true, 0, stream_.timeline, stream_.format, stream_.blocks};
    if (stream_.open) {
        bool written = !stream_.decoder || stream_.decoder->flush();
        stream_.decoder.reset();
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

} // namespace tovarel
