// Mixing a soundtrack: every sound brought to 44.1 kHz stereo once, then each cue of the schedule
// added in at its place, with its in point, loops and envelope; the sum fades out where the
// schedule cut its sounds at the limit, and is clipped, never wrapped.
#pragma once

#include "core/progress.h"
#include "core/soundtrack_schedule.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace tovarel {

// A sound in the soundtrack's form: raw 16-bit stereo at 44.1 kHz in a file of its own.
struct PreparedSound {
    std::string path;
    std::uint64_t frames = 0;
};

// The level of one side of a cue `position` samples (44.1 kHz) after its start, 0 to 32768: the
// envelope's points joined by straight lines, the first point's level before it and the last's
// after it; full without an envelope.
std::uint32_t envelopeLevel(const SoundStyle& style, std::uint64_t position, bool right);

enum class MixOutcome { Done, ReadFailed, WriteFailed, Cancelled };

// Mixes the schedule's cues from start to `schedule.length`, handing the result to `write` in
// pieces (interleaved stereo frames). `soundOf` gives each cue's prepared sound (null: silent).
MixOutcome mixSoundtrack(const SoundtrackSchedule& schedule, const std::function<const PreparedSound*(const SoundCue&)>& soundOf,
                         const std::function<bool(const std::int16_t* frames, std::size_t count)>& write, Progress& progress);

} // namespace tovarel
