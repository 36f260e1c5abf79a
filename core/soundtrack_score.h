// What a movie's timelines do with sound, frame by frame, as read from its tags: the score the
// soundtrack is played from. Nothing here runs ActionScript: sounds started by scripts or buttons
// are not in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace tovarel {

// A point of a sound's envelope: from `position44` (in 44.1 kHz samples from the start of the
// sound's playing) the levels of the two sides, 0 to 32768 (full).
struct SoundEnvelopePoint {
    std::uint32_t position44 = 0;
    std::uint16_t left = 32768;
    std::uint16_t right = 32768;

    bool operator==(const SoundEnvelopePoint&) const = default;
};

// How a StartSound plays its sound (the SWF SOUNDINFO record).
struct SoundStyle {
    bool syncStop = false;       // stops the sound's playing instances instead of starting one
    bool syncNoMultiple = false; // starts none while one plays
    std::optional<std::uint32_t> inPoint;  // 44.1 kHz samples skipped at the start
    std::optional<std::uint32_t> outPoint; // 44.1 kHz samples after which the sound ends
    std::uint16_t loops = 1;     // times played; 0 is taken as 1
    std::vector<SoundEnvelopePoint> envelope;

    bool operator==(const SoundStyle&) const = default;
};

// One thing a frame does, in the order of its tags.
struct FrameEvent {
    enum class Kind { StartSound, Place, Remove };
    Kind kind = Kind::StartSound;
    std::uint16_t soundId = 0;              // StartSound
    SoundStyle style;                       // StartSound
    std::uint16_t depth = 0;                // Place, Remove
    std::optional<std::uint16_t> character; // Place: the character put at the depth (none: moved)
};

struct ScoreTimeline {
    std::vector<std::vector<FrameEvent>> frames; // the events of each frame (ShowFrame ends one)
    // The timeline's stream sounds: the frame of each one's first block and its index among the
    // movie's produced streams.
    struct Stream {
        std::uint32_t firstFrame = 0;
        std::size_t index = 0;
    };
    std::vector<Stream> streams;
};

struct SoundtrackScore {
    std::uint16_t frameRateFixed = 0; // 8.8
    ScoreTimeline main;
    std::map<std::uint16_t, ScoreTimeline> sprites; // by sprite id
};

} // namespace tovarel
