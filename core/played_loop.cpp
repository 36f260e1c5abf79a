// How a movie loops a sound.
#include "core/played_loop.h"

#include <algorithm>

namespace tovarel {
namespace {

constexpr std::uint64_t kPointRate = 44100;

} // namespace

std::optional<LoopFrames> loopFrames(const PlayedLoop& loop, std::uint32_t rate, std::uint64_t offset, std::uint64_t frames) {
    // Converts the points from 44.1 kHz to `rate`, rounding down: an in-point of 44100 at 22050 Hz
    // becomes offset + 22050.
    const std::uint64_t first = offset + std::uint64_t{loop.inPoint44} * rate / kPointRate;
    std::uint64_t end = loop.outPoint44 ? offset + std::uint64_t{*loop.outPoint44} * rate / kPointRate : frames;
    end = std::min(end, frames);
    // With no out-point the loop runs to the end of the file; a loop that is empty after clamping,
    // or that plays zero times, gives none.
    if (first >= end || loop.count == 0)
        return std::nullopt;
    return LoopFrames{first, end - 1, loop.count};
}

} // namespace tovarel
