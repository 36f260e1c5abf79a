// Reading an SWF sound the catalogue found: its pieces from the image in order, and, for a stream
// whose timing is kept, where silence belongs between its blocks.
#pragma once

#include "audio/piece_samples.h"
#include "core/mp3_frame_counter.h"
#include "core/sound_packets.h"
#include "core/stream_timing.h"
#include "swf/swf_catalogue.h"

#include <cstdint>
#include <optional>

namespace tovarel {

class SwfPacketReader final : public PacketReader {
public:
    // The pieces of `sound` in `image`; each packet's progress is `progressBase` plus the bytes
    // read so far.
    SwfPacketReader(const std::uint8_t* image, const SwfSound& sound, std::uint64_t progressBase)
        : image_(image), sound_(sound), progressBase_(progressBase) {}

    bool next(SoundPacket& packet) override;
    bool rewind() override;
    std::optional<std::uint64_t> totalSize() const override { return sound_.bytes; }
    std::uint64_t position() const override { return progressBase_ + read_; }

private:
    const std::uint8_t* image_;
    const SwfSound& sound_;
    std::uint64_t progressBase_;
    std::size_t next_ = 0;
    std::uint64_t read_ = 0;
};

// A stream's blocks arrive frame by frame on its timeline: a frame that passes with nothing left
// to play is a gap, which the file keeps as silence (StreamBlockTiming tells how much).
class SwfStreamTiming final : public SoundTiming {
public:
    // `frameRateFixed` is the movie's 8.8 frame rate.
    SwfStreamTiming(const SwfSound& sound, std::uint16_t frameRateFixed);

    Silence silenceBefore(const SoundPacket& packet, std::optional<std::uint32_t> lastMp3Rate) override;
    void silenceWritten(std::uint64_t samples) override;
    void restart() override;

private:
    // The samples the block adds, as the stream counts them.
    std::uint64_t blockSamples(const SoundPacket& packet);

    const SwfSound& sound_;
    std::uint16_t frameRateFixed_;
    StreamBlockTiming timing_;
    std::uint64_t framesShown_ = 0;
    std::uint32_t rate_ = 0;
    bool frameHeaderSeen_ = false;
    Mp3FrameCounter mp3Frames_;          // MP3: the frames of all blocks so far
    PieceSamples pieces_;                // the other formats
    std::uint64_t samples_ = 0;          // of the block last asked about
};

} // namespace tovarel
