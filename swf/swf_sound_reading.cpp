// Reading an SWF sound the catalogue found.
#include "swf/swf_sound_reading.h"

#include "audio/adpcm_decoder.h"
#include "core/mp3_frame_header.h"

#include <algorithm>

namespace tovarel {

// Pieces are handed out in catalogue order, each pointing into image_, so the image must outlive
// every packet. The progress position grows by each piece's size: pieces of 100 and 50 bytes after
// a base of 1000 report 1100, then 1150.
bool SwfPacketReader::next(SoundPacket& packet) {
    if (next_ >= sound_.pieces.size())
        return false;
    const SwfPiece& piece = sound_.pieces[next_++];
    read_ += piece.size;
    packet = SoundPacket{image_ + piece.offset, piece.size, sound_.framesPerPiece, piece.frame, 0, progressBase_ + read_};
    return true;
}

// Only the cursor and byte count are reset, so the next call to next starts again at the first
// piece.
bool SwfPacketReader::rewind() {
    next_ = 0;
    read_ = 0;
    return true;
}

SwfStreamTiming::SwfStreamTiming(const SwfSound& sound, std::uint16_t frameRateFixed)
    : sound_(sound), frameRateFixed_(frameRateFixed), timing_(frameRateFixed), rate_(sound.traits.layout.sampleRate),
      pieces_(sound.traits.layout) {}

// Every field is put back as the constructor left it, so a second pass reports the same silences
// as the first.
void SwfStreamTiming::restart() {
    timing_ = StreamBlockTiming(frameRateFixed_);
    framesShown_ = 0;
    rate_ = sound_.traits.layout.sampleRate;
    frameHeaderSeen_ = false;
    mp3Frames_ = Mp3FrameCounter{};
    pieces_.restart();
    samples_ = 0;
}

std::uint64_t SwfStreamTiming::blockSamples(const SoundPacket& packet) {
    const SoundTraits& traits = sound_.traits;
    switch (traits.origin.format) {
    case SoundFormat::Mp3: {
        // The stream plays at its frames' rate once a block shows one.
        if (!frameHeaderSeen_) {
            if (const auto header = findFirstMp3Frame(packet.data, packet.size)) {
                rate_ = header->sampleRate;
                frameHeaderSeen_ = true;
            }
        }
        // The counter is cumulative over all blocks fed so far; the difference is this block's
        // share.
        const std::uint64_t before = mp3Frames_.samples();
        mp3Frames_.feed(packet.data, packet.size);
        return mp3Frames_.samples() - before;
    }
    case SoundFormat::Adpcm: {
        const AdpcmDecoder decoder(traits.layout.channels == 2, traits.layout.bitsPerSample == 16);
        // A packet without a frame count yields 0 samples, and the decoder caps a count larger
        // than the payload holds.
        return std::min<std::uint64_t>(packet.frames.value_or(0), decoder.framesInPayload(packet.data, packet.size));
    }
    default: return pieces_.next(traits.origin.format, packet).value_or(0);
    }
}

SoundTiming::Silence SwfStreamTiming::silenceBefore(const SoundPacket& packet, std::optional<std::uint32_t>) {
    // The frames of the timeline shown since the last block.
    for (; framesShown_ < packet.frame; ++framesShown_)
        timing_.frameShown();
    // The block is measured before the gap is asked for, so the rate taken from an MP3 block's
    // first frame header already applies to the silence before that same block.
    samples_ = blockSamples(packet);
    const std::uint64_t owed = timing_.silenceBeforeBlock(rate_);
    // The owed silence is capped at kLongestGapSeconds of samples at the current rate.
    return {std::min(owed, kLongestGapSeconds * rate_), std::nullopt, 0};
}

// This must follow silenceBefore for the same packet: samples_ still holds that block's length,
// which is reported together with the silence.
void SwfStreamTiming::silenceWritten(std::uint64_t samples) { timing_.wrote(samples + samples_); }

} // namespace tovarel
