// What a movie's timelines do with sound, frame by frame, as read from its tags: the score the
// soundtrack is played from, with the frame scripts that may start sounds and steer the timelines
// (kept as bytecode; a script host runs them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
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

// A script a placed clip carries for one of its events (onClipEvent).
struct ClipScript {
    enum class Event { Load, EnterFrame };
    Event event = Event::Load;
    std::vector<std::uint8_t> actions;

    bool operator==(const ClipScript&) const = default;
};

// One thing a frame does, in the order of its tags.
struct FrameEvent {
    // Actions: a frame script (run once the frame's other tags are done). InitActions: a sprite's
    // one-time set-up script, run where it stands.
    enum class Kind { StartSound, Place, Remove, Actions, InitActions };
    Kind kind = Kind::StartSound;
    std::uint16_t soundId = 0;              // StartSound
    SoundStyle style;                       // StartSound
    std::uint16_t depth = 0;                // Place, Remove
    std::optional<std::uint16_t> character; // Place: the character put at the depth (none: moved);
                                            // InitActions: the sprite
    std::string name;                       // Place: the instance's name, if given
    std::vector<std::uint8_t> actions;      // Actions, InitActions: the bytecode
    std::vector<ClipScript> clipScripts;    // Place: the new instance's event scripts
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
    std::map<std::string, std::uint32_t> labels; // frame labels and the frames they name
};

struct SoundtrackScore {
    std::uint16_t frameRateFixed = 0; // 8.8
    ScoreTimeline main;
    std::map<std::uint16_t, ScoreTimeline> sprites; // by sprite id
    std::map<std::string, std::uint16_t> symbols;   // export and class names of characters
    std::vector<std::vector<std::uint8_t>> abcBlocks; // ActionScript 3 bytecode (ABC data), in tag order
    std::uint16_t version = 0;                      // the movie's SWF version
};

} // namespace tovarel
