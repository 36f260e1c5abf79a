// Playing a movie's score: where each sound instance starts and stops in the soundtrack, at
// 44.1 kHz. The main timeline plays one pass; placed sprites run their own frames, looping, until
// removed, replaced or their parent ends; StartSound starts event sounds with their style; frame
// scripts, run by a script host, start and stop sounds and steer the timelines. A movie that holds
// (stops, or has one frame) plays on while anything may still sound, up to a limit.
#pragma once

#include "core/soundtrack_score.h"
#include "core/timeline_stage.h"

#include <cstdint>
#include <limits>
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
    SoundStyle style;            // event sounds (a script's volume and pan are its envelope)
    bool script = false;         // started by a script

    bool operator==(const SoundCue&) const = default;
};

struct SoundtrackSchedule {
    std::vector<SoundCue> cues;  // by start
    std::uint64_t mainEnd = 0;   // where the timelines stop: the end of one pass of the main
                                 // timeline, of the frame it holds on, or the limit
    std::uint64_t length = 0;    // to mainEnd, or until the last sound ends when later; 0 when no
                                 // sound plays
    // Sounds cut by the limit fade out from here to `length`; the largest value when none is.
    std::uint64_t fadeStart = std::numeric_limits<std::uint64_t>::max();
    bool truncated = false;      // a movie placing more sprites or sounds than the bounds below
    // Times the main timeline stopped waiting for a click (nothing left that could sound, or five
    // seconds of silence) with sound in the frames ahead, and the soundtrack played on.
    std::uint32_t waitsPlayedOn = 0;
};

// How long a movie that holds or loops by script plays on: the limit counts from the movie's
// start and never cuts one pass of the main timeline; sounds still playing there fade out.
struct SoundtrackLimits {
    std::uint64_t length = 120 * kSoundtrackRate;
    std::uint64_t fade = kSoundtrackRate;
};

// A frame rate of 0 is taken as 12 frames a second, the authoring tool's default.
std::uint64_t frameStart(std::uint16_t frameRateFixed, std::uint64_t frame);

// `scripts` (may be null) runs the score's frame scripts.
SoundtrackSchedule scheduleSoundtrack(const SoundtrackScore& score, const SoundLengths& lengths,
                                      TimelineScripts* scripts = nullptr, const SoundtrackLimits& limits = {});

} // namespace tovarel
