// Playing a movie's score: where each sound instance starts and stops in the soundtrack, at
// 44.1 kHz. The main timeline plays once; placed sprites run their own frames, looping, until
// removed, replaced or their parent ends; StartSound starts event sounds with their style.
#pragma once

#include "core/soundtrack_score.h"

#include <cstdint>
#include <map>
#include <vector>

namespace tovarel {

inline constexpr std::uint32_t kSoundtrackRate = 44100;

// Each sound's length at 44.1 kHz, the samples it plays when started plainly.
struct SoundLengths {
    std::map<std::uint16_t, std::uint64_t> events; // by sound id; a sound not here is not played
    std::vector<std::uint64_t> streams;            // by stream index
};

struct SoundCue {
    bool stream = false;
    std::uint16_t id = 0;        // event: the sound id; stream: the stream index
    std::uint16_t timeline = 0;  // 0: the main timeline, else the sprite that started it
    std::uint32_t frame = 0;     // the main timeline's frame it starts in
    std::uint64_t start = 0;     // in the soundtrack, 44.1 kHz samples
    std::uint64_t end = 0;       // where it stops sounding: its length, loops and stops counted
    std::uint64_t from = 0;      // where in the sound it starts (the in point)
    std::uint64_t segment = 0;   // the samples of one loop, from `from`
    SoundStyle style;            // event sounds

    bool operator==(const SoundCue&) const = default;
};

struct SoundtrackSchedule {
    std::vector<SoundCue> cues;  // by start
    std::uint64_t mainEnd = 0;   // the end of the main timeline's last frame
    std::uint64_t length = 0;    // one pass of the main timeline, or until the last sound ends when
                                 // later; 0 when no sound plays
    bool truncated = false;      // a movie placing more sprites or sounds than the bounds below
};

// A frame rate of 0 is taken as 12 frames a second, the authoring tool's default.
std::uint64_t frameStart(std::uint16_t frameRateFixed, std::uint64_t frame);

SoundtrackSchedule scheduleSoundtrack(const SoundtrackScore& score, const SoundLengths& lengths);

} // namespace tovarel
