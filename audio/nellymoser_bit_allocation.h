// How the Nellymoser codec shares a half-block's 198 bits among its 124 coefficients.
#pragma once

#include "audio/nellymoser_tables.h"

#include <array>

namespace tovarel::nellymoser {

struct BitAllocation {
    std::array<int, kCoefficients> bits{}; // 0 to 6 bits per coefficient
    int spare = 0;                         // bits of the 198 left unused, skipped after the codes
};

// The allocation from the coefficients' band levels, in the codec's own fixed-point arithmetic:
// encoder and decoder must agree on every bit width, or the block reads as noise.
BitAllocation allocateBits(const std::array<float, kCoefficients>& levels);

} // namespace tovarel::nellymoser
