// Tables of the SWF ADPCM codec: the IMA step sizes, the step-index adjustments per code width,
// and what every (step index, code) pair does to the decoder's state, computed once at compile time.
#pragma once

#include <array>
#include <cstdint>

namespace tovarel::adpcm {

inline constexpr int kStepCount = 89;
inline constexpr int kMaxStepIndex = kStepCount - 1;

inline constexpr std::array<std::int32_t, kStepCount> kStepTable = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767,
};

// Step-index adjustment by the code without its sign bit, one row per code width.
inline constexpr std::array<std::int8_t, 2> kIndexAdjust2 = {-1, 2};
inline constexpr std::array<std::int8_t, 4> kIndexAdjust3 = {-1, -1, 2, 4};
inline constexpr std::array<std::int8_t, 8> kIndexAdjust4 = {-1, -1, -1, -1, 2, 4, 6, 8};
inline constexpr std::array<std::int8_t, 16> kIndexAdjust5 = {-1, -1, -1, -1, -1, -1, -1, -1,
                                                              1,  2,  4,  6,  8,  10, 13, 16};

// Predictor change for a code magnitude at a step index: for each magnitude bit from the top,
// add the step when the bit is set, halving the step after each bit; then add what is left of it.
template <int CodeBits>
constexpr std::array<std::array<std::int32_t, 1 << (CodeBits - 1)>, kStepCount> makeDiffTable() {
    std::array<std::array<std::int32_t, 1 << (CodeBits - 1)>, kStepCount> table{};
    for (int index = 0; index < kStepCount; ++index) {
        for (int magnitude = 0; magnitude < (1 << (CodeBits - 1)); ++magnitude) {
            std::int32_t step = kStepTable[static_cast<std::size_t>(index)];
            std::int32_t diff = 0;
            for (int mask = 1 << (CodeBits - 2); mask > 0; mask >>= 1) {
                if (magnitude & mask)
                    diff += step;
                step >>= 1;
            }
            table[static_cast<std::size_t>(index)][static_cast<std::size_t>(magnitude)] = diff + step;
        }
    }
    return table;
}

// The index-adjustment row of a code width.
template <int CodeBits>
constexpr const std::array<std::int8_t, 1 << (CodeBits - 1)>& indexAdjust() {
    if constexpr (CodeBits == 2)
        return kIndexAdjust2;
    else if constexpr (CodeBits == 3)
        return kIndexAdjust3;
    else if constexpr (CodeBits == 4)
        return kIndexAdjust4;
    else
        return kIndexAdjust5;
}

// The index adjustment of every whole code (sign bit included).
template <int CodeBits>
constexpr std::array<std::int32_t, 1 << CodeBits> adjustByCode() {
    std::array<std::int32_t, 1 << CodeBits> adjust{};
    for (int code = 0; code < (1 << CodeBits); ++code)
        adjust[static_cast<std::size_t>(code)] = indexAdjust<CodeBits>()[static_cast<std::size_t>(code & ((1 << (CodeBits - 1)) - 1))];
    return adjust;
}

// The predictor change of every whole code (sign bit included) at every step index.
template <int CodeBits>
constexpr std::array<std::array<std::int32_t, 1 << CodeBits>, kStepCount> makeSignedDiffTable() {
    constexpr auto diffs = makeDiffTable<CodeBits>();
    constexpr int kSign = 1 << (CodeBits - 1);
    std::array<std::array<std::int32_t, 1 << CodeBits>, kStepCount> table{};
    for (int index = 0; index < kStepCount; ++index) {
        for (int code = 0; code < (1 << CodeBits); ++code) {
            const std::int32_t diff = diffs[static_cast<std::size_t>(index)][static_cast<std::size_t>(code & (kSign - 1))];
            table[static_cast<std::size_t>(index)][static_cast<std::size_t>(code)] = (code & kSign) ? -diff : diff;
        }
    }
    return table;
}

} // namespace tovarel::adpcm
