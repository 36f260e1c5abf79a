// How a movie loops a sound: a StartSound that plays it more than once, from its in-point to its
// out-point (both counted in 44.1 kHz samples from where the sound starts playing), and where that
// loop lies in a file of the sound, for samplers and game engines that loop it in turn.
#pragma once

#include <cstdint>
#include <optional>

namespace tovarel {

struct PlayedLoop {
    std::uint32_t inPoint44 = 0;
    std::optional<std::uint32_t> outPoint44;
    std::uint16_t count = 0; // times played

    bool operator==(const PlayedLoop&) const = default;
};

// The loop in a file at `rate` that holds `frames` sample frames, the sound's playing starting
// `offset` frames in: its first and last frame (inclusive). None when no frame of it is in the file.
struct LoopFrames {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    std::uint32_t count = 0;

    bool operator==(const LoopFrames&) const = default;
};
std::optional<LoopFrames> loopFrames(const PlayedLoop& loop, std::uint32_t rate, std::uint64_t offset, std::uint64_t frames);

} // namespace tovarel
