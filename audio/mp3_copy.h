// The bytes an MP3 sound is copied as: the frames of its pieces as they are stored and, where its
// timing is kept, silent frames shaped like its own for the gaps. They go into the MP3 file as
// they are, or, for another target, into the decoder as a stream of bytes.
#pragma once

#include "audio/byte_input.h"
#include "core/mp3_frame_counter.h"
#include "core/mp3_gap_filler.h"
#include "core/sound_packets.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tovarel {

class Mp3Composer {
public:
    // Reads `packets`; with `timing`, gaps become silent frames (none before the first frame).
    Mp3Composer(PacketReader& packets, SoundTiming* timing)
        : packets_(packets), timing_(timing), progress_(packets.position()) {}

    // The next bytes, valid until the next call (never none before the end); empty at the end of
    // the sound, or when its source could not be read (failed()).
    std::span<const std::uint8_t> next();
    // Back to the first bytes; false when the source cannot be read again.
    bool restart();

    // The frames of all bytes given so far, silent ones included (none comes before the first
    // stored frame, which gives their shape).
    const Mp3FrameCounter& frames() const { return frames_; }
    // Where the source's reading stands after the bytes last given (SoundPacket::progress).
    std::uint64_t progress() const { return progress_; }
    // True when the bytes last given were a packet's own, not silence.
    bool gavePacket() const { return gavePacket_; }
    bool failed() const { return packets_.failed(); }
    // The bytes there will be, when they are known before the end (no silence comes between).
    std::optional<std::uint64_t> knownSize() const { return timing_ ? std::nullopt : packets_.totalSize(); }

private:
    PacketReader& packets_;
    SoundTiming* timing_;
    Mp3GapFiller gaps_;
    Mp3FrameCounter frames_;
    SoundPacket packet_;
    bool packetDue_ = false;      // packet_ is read and its bytes are next, after the silence
    std::uint64_t silentFrames_ = 0; // silent frames still to give before it
    std::vector<std::uint8_t> silence_;
    std::uint64_t progress_ = 0;
    bool gavePacket_ = false;
};

// The composed bytes as an input the decoder reads. Moving back starts the composition over.
class Mp3ComposerInput final : public ByteInput {
public:
    explicit Mp3ComposerInput(Mp3Composer& composer) : composer_(composer) {}

    std::int64_t read(std::uint8_t* data, std::size_t size) override;
    int seek(std::uint64_t offset) override;
    std::int64_t size() override;
    // Where the source's reading stands after the bytes read so far.
    std::uint64_t progress() const;

private:
    Mp3Composer& composer_;
    std::span<const std::uint8_t> piece_;
    std::uint64_t position_ = 0;
};

} // namespace tovarel
