// What the soundtrack window draws, worked out from the cues: one lane for each stream and each
// event sound (streams first, then sounds in the order they first play), a bar for each instance
// with its loops and envelope, and the frame numbers along the top.
#pragma once

#include "core/soundtrack_schedule.h"
#include "ui/soundtrack_chart.h"

#include <cstdint>
#include <vector>

namespace tovarel {

struct SoundtrackPicture {
    std::vector<ChartLane> lanes;
    std::vector<ChartTick> ticks;
};

// `length` is the soundtrack's in 44.1 kHz frames; `frameRateFixed` the movie's 8.8 frame rate
// and `frames` its main timeline's frame count (0: an FLV track, whose ruler shows seconds).
SoundtrackPicture soundtrackPicture(const std::vector<SoundCue>& cues, std::uint64_t length, std::uint16_t frameRateFixed,
                                    std::uint32_t frames);

} // namespace tovarel
