// Bounds a movie's scripts meet, whichever machine runs them: scripts are hostile input.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tovarel {

struct ScriptLimits {
    std::uint64_t stepsPerTurn = 1000000;  // instructions one frame script or handler may run
    std::uint64_t stepsPerMovie = 30000000;
    int callDepth = 64;
    std::size_t objects = 100000;
    std::size_t properties = 1000000;
    std::size_t stringLength = 1 << 16;
    std::size_t stackValues = 100000;
    std::size_t timers = 1000;
};

} // namespace tovarel
