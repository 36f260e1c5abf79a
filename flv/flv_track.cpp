// An FLV clip as a source.
#include "flv/flv_track.h"

#include "audio/adpcm_decoder.h"
#include "core/adts_frame.h"
#include "core/bit_reader.h"
#include "flv/flv_layout.h"

#include <algorithm>

namespace tovarel {

// Records the failure and returns false, so open can return the call directly.
bool FlvClip::fail(FailureKind kind, std::string text, int systemError) {
    failure_ = failureOf(kind, std::move(text), systemError);
    return false;
}

bool FlvClip::open(const std::string& path, bool whole) {
    platform::File file = platform::File::openRead(path);
    if (!file)
        return fail(FailureKind::Unreadable, "cannot open the file", file.error());
    std::uint8_t header[kFlvHeaderSize];
    const auto count = file.read(header, sizeof header);
    if (!count)
        return fail(FailureKind::Unreadable, "cannot read the file", file.error());
    // A readable file of fewer than 9 bytes is not an FLV file rather than an unreadable one.
    if (*count < sizeof header)
        return fail(FailureKind::NotASource, "not an FLV file: the file is shorter than the 9-byte FLV header");
    if (header[0] != 'F' || header[1] != 'L' || header[2] != 'V')
        return fail(FailureKind::NotASource, "not an FLV file: the file does not start with FLV");
    version_ = header[3];
    // An unknown size counts as 0, which leaves the tag reader no tags to walk.
    fileSize_ = file.size().value_or(0);
    // The data offset may point anywhere; 64 bits keep the sum from wrapping.
    firstTag_ = std::uint64_t{BitReader(header + 5, 4).readBits(32)} + kFlvPreviousTagSizeField;
    // The tags are read from the open file as the walk reaches them; nothing holds the whole file.
    if (whole) {
        file.adviseSequential();
        file_ = std::move(file);
    }
    return true;
}

// The tag reader walks clip.file(), which holds the open file only when the clip was opened whole.
FlvTrackReader::FlvTrackReader(FlvClip& clip, Progress& progress)
    : clip_(clip), progress_(progress), tags_(std::make_unique<FlvTagReader>(clip.file(), clip.fileSize(), clip.firstTag())) {}

bool FlvTrackReader::next(SoundPacket& packet) {
    // A replayed packet still points into the tag reader's window, which no tag read has moved
    // since the packet was first returned.
    if (again_) {
        again_ = false;
        packet = last_;
        return true;
    }
    FlvTag tag;
    // The walk stops on a failed body read, on cancellation, or at the end of the tags.
    while (!bodyFailed_ && !progress_.cancelled() && tags_->next(tag)) {
        // An audio tag without data has no format byte to read.
        if (tag.type != kFlvAudioTag || tag.bodySize == 0) {
            // Tags that are not audio still move the progress position, so the bar advances over
            // video.
            progress_.setPhasePosition(position());
            continue;
        }
        const std::span<const std::uint8_t> body = tags_->body(tag);
        if (body.empty()) {
            // Until rewind, later calls return false at once.
            bodyFailed_ = true; // the file could not be read there
            return false;
        }
        ++audioTags_;
        // The first body byte is the format byte and is left out of the packet: a 418-byte body
        // gives a 417-byte packet. formatByte_ holds the byte of the latest audio tag returned.
        formatByte_ = body[0];
        packet = SoundPacket{body.data() + 1, body.size() - 1, std::nullopt, 0, tag.milliseconds, position()};
        last_ = packet;
        return true;
    }
    return false;
}

bool FlvTrackReader::rewind() {
    // A new tag reader starts again from the first tag with an empty window and no damage
    // recorded; the counters and the replay flag are cleared with it.
    tags_ = std::make_unique<FlvTagReader>(clip_.file(), clip_.fileSize(), clip_.firstTag());
    formatByte_ = 0;
    audioTags_ = 0;
    bodyFailed_ = false;
    again_ = false;
    return true;
}

Failure FlvTrackReader::readFailure() const {
    // An error of 0 means the file became shorter. The offset given is the position after the last
    // tag returned.
    Failure failure = tags_->error() != 0 ? failureOf(FailureKind::Unreadable, "cannot read the file", tags_->error())
                                          : failureOf(FailureKind::Unreadable, "cannot read the file: it became shorter while it was read");
    failure.where = "offset " + std::to_string(tags_->position());
    return failure;
}

SoundTraits flvTrackTraits(std::uint8_t formatByte) {
    const SoundFormatByte stored = SoundFormatByte::parse(formatByte);
    SoundTraits traits;
    traits.origin = SoundOrigin{SoundRole::Track, 0, 0, stored.format, 0, 0};
    traits.stored = stored;
    traits.layout = decodedLayout(stored);
    traits.declared.channels = static_cast<std::int16_t>(traits.layout.channels);
    traits.declared.bitsPerSample = traits.layout.bitsPerSample;
    traits.declared.sampleRate = traits.layout.sampleRate;
    // Both MP3 formats declare an MP3 file; every other format declares WAV.
    traits.declared.setFileType(stored.format == SoundFormat::Mp3 || stored.format == SoundFormat::Mp38k ? FileType::Mp3 : FileType::Wav);
    traits.declared.written = 1;
    return traits;
}

std::uint64_t FlvTrackTiming::samplesOf(const SoundPacket& packet) {
    const DecodedLayout& layout = traits_.layout;
    switch (traits_.origin.format) {
    case SoundFormat::Mp3:
    case SoundFormat::Mp38k: {
        Mp3FrameCounter frames;
        frames.feed(packet.data, packet.size);
        return frames.samples();
    }
    case SoundFormat::Adpcm:
        return AdpcmDecoder(layout.channels == 2, layout.bitsPerSample == 16).framesInPayload(packet.data, packet.size);
    // An AAC packet of at least 2 bytes that is not a sequence header counts as one frame of
    // kAacFrameSamples samples. Other AAC packets count none.
    case SoundFormat::Aac: return packet.size >= 2 && packet.data[0] != kAacSequenceHeader ? kAacFrameSamples : 0;
    default: return pieces_.next(traits_.origin.format, packet).value_or(0);
    }
}

// Must run before silenceWritten for the same packet, since it sets samples_ and counted_, which
// that call uses.
SoundTiming::Silence FlvTrackTiming::silenceBefore(const SoundPacket& packet, std::optional<std::uint32_t> lastMp3Rate) {
    const bool aac = traits_.origin.format == SoundFormat::Aac;
    const bool mp3 = traits_.origin.format == SoundFormat::Mp3 || traits_.origin.format == SoundFormat::Mp38k;
    // MP3 plays at its frames' rate and AAC at its configuration's, whatever the tags say.
    std::uint32_t rate = traits_.layout.sampleRate;
    if (mp3 && lastMp3Rate)
        rate = *lastMp3Rate;
    if (aac && aac_ && aac_->rateIndex < kAdtsSampleRates.size())
        rate = static_cast<std::uint32_t>(kAdtsSampleRates[aac_->rateIndex]);
    samples_ = samplesOf(packet);
    // Only AAC packets with no samples go uncounted, such as sequence headers.
    counted_ = !(aac && samples_ == 0);
    if (!counted_) {
        // A configuration, no sound: its timestamp places nothing, its rate counts from now on.
        if (packet.size >= 3 && packet.data[0] == kAacSequenceHeader)
            aac_ = AacConfig::fromSequenceHeader(static_cast<std::uint16_t>((packet.data[1] << 8) | packet.data[2]));
        return {};
    }
    // The silence owed before a tag is capped at kLongestGapSeconds of samples at the chosen rate.
    const std::uint64_t owed = std::min(timing_.silenceBeforeTag(packet.milliseconds, rate), kLongestGapSeconds * rate);
    if (!aac)
        return {owed, std::nullopt, 0};
    return {owed, aacFrames_, rate};
}

void FlvTrackTiming::silenceWritten(std::uint64_t samples) {
    if (!counted_)
        return;
    // The running AAC count grows by the packet's samples and is handed on with the next packet's
    // silence. The timing then advances past both the silence and the packet.
    aacFrames_ += traits_.origin.format == SoundFormat::Aac ? samples_ : 0;
    timing_.wrote(samples + samples_);
}

} // namespace tovarel
