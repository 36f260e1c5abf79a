// A sound as its source yields it: what the container declares about it, and its coded data in the
// pieces the container stores it in (one DefineSound's data, a stream's blocks, a track's audio
// tags), read one after the other and never gathered in a buffer of their own.
#pragma once

#include "core/mp3_played_range.h"
#include "core/played_loop.h"
#include "core/sound_element.h"
#include "core/sound_format.h"
#include "core/sound_origin.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace tovarel {

// One piece of a sound's coded data, valid until the next is read.
struct SoundPacket {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    // ADPCM: the sample frames the piece holds, as the container counts them (an event sound's
    // sample count, a stream's samples per block); none where they run to its end (FLV).
    std::optional<std::uint64_t> frames;
    std::uint64_t frame = 0;         // SWF stream blocks: the frames of the timeline shown before it
    std::uint32_t milliseconds = 0;  // FLV audio tags: its timestamp
    std::uint64_t progress = 0;      // where the source's reading stands after it, in its own units
};

// Reads a sound's pieces in order.
class PacketReader {
public:
    virtual ~PacketReader() = default;
    // The next piece; false at the end, or when the source could not be read (failed()).
    virtual bool next(SoundPacket& packet) = 0;
    // Goes back to the first piece, to read the sound once more; false when it cannot.
    virtual bool rewind() = 0;
    // True when reading stopped because the source could not be read.
    virtual bool failed() const { return false; }
    // The bytes of all pieces together, where they are known before reading (they lie in memory).
    virtual std::optional<std::uint64_t> totalSize() const { return std::nullopt; }
    // Where the reading stands before the next piece, in the units of SoundPacket::progress.
    virtual std::uint64_t position() const { return 0; }
};

// What a source says about a sound before it is read.
struct SoundTraits {
    SoundOrigin origin;
    SoundFormatByte stored;  // the format byte as stored (its format is origin.format)
    DecodedLayout layout;    // what it decodes to, by its format and flags
    // The sound as a listing shows it: its layout, and the samples the container counts (for MP3,
    // its frames'), when they are known before reading; paths empty.
    SoundElement declared;
    // True when `declared` gives an MP3 sound's rate and channels from its frames; otherwise the
    // writer takes them from the first frame it copies.
    bool mp3FramesKnown = false;
    // MP3 sound of a movie that says which of its decoded samples it plays (an event sound, a
    // stream whose head declares a latency), with the facts of its frames.
    std::optional<Mp3Playing> mp3Playing;
    // An event sound a frame of the movie plays more than once: the first such StartSound's loop.
    std::optional<PlayedLoop> loop;
};

// Keeping the timing of a sound whose pieces arrive over time (SWF stream blocks frame by frame,
// FLV audio tags by their timestamps): where silence belongs before a piece, so that the file keeps
// the gaps the movie or clip played.
class SoundTiming {
public:
    virtual ~SoundTiming() = default;

    struct Silence {
        std::uint64_t samples = 0; // at most an hour's
        // Where the silence goes in the decoded sound, when it is placed there rather than before
        // the packet as it is written (AAC, whose frames a decoder may take in later than they
        // come): after `at` samples, `at` and `samples` both counted at `rate`.
        std::optional<std::uint64_t> at;
        std::uint32_t rate = 0;
    };
    // The silence owed before `packet`. `lastMp3Rate` is the rate of the last whole MP3 frame
    // written so far, for sound copied as MP3.
    virtual Silence silenceBefore(const SoundPacket& packet, std::optional<std::uint32_t> lastMp3Rate) = 0;
    // The silence put in before the packet last asked about (MP3 silence is whole frames).
    virtual void silenceWritten(std::uint64_t samples) = 0;
    // Back to the state before the first packet, for reading the sound once more.
    virtual void restart() = 0;
};

// Flash's frame rate can be as low as 1/256 frame a second, and a timestamp can jump by days: one
// gap gets at most an hour of silence.
inline constexpr std::uint64_t kLongestGapSeconds = 3600;

} // namespace tovarel
