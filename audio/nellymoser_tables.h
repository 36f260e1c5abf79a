// Tables of the Nellymoser codec: band layout, band-level coding and the dequantisation levels.
// These are the codec's own values; a decoder with others cannot read Nellymoser streams.
#pragma once

#include <array>
#include <cstdint>

namespace tovarel::nellymoser {

inline constexpr int kBlockBytes = 64;      // one coded block
inline constexpr int kBlockSamples = 256;   // what a block decodes to
inline constexpr int kHalfSamples = 128;    // each half-block is one inverse transform
inline constexpr int kBands = 23;
inline constexpr int kCoefficients = 124;   // coded coefficients per half (the top 4 of 128 are 0)
inline constexpr int kHeaderBits = 116;     // 6 bits for the first band level, 5 for each other
inline constexpr int kFirstLevelBits = 6;
inline constexpr int kDeltaBits = 5;
inline constexpr int kDetailBits = 198;     // coefficient bits per half-block
inline constexpr int kMaxCoefficientBits = 6;

inline constexpr std::array<std::uint8_t, kBands> kBandSizes = {
    2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 4, 4, 5, 6, 6, 7, 8, 9, 10, 12, 14, 15,
};

// Level of the first band, by the first 6-bit header field.
inline constexpr std::array<std::int32_t, 64> kInitialLevels = {
    3134,  5342,  6870,  7792,  8569,  9185,  9744,  10191, 10631, 11061, 11434, 11770, 12116,
    12513, 12925, 13300, 13674, 14027, 14352, 14716, 15117, 15477, 15824, 16157, 16513, 16804,
    17090, 17401, 17679, 17948, 18238, 18520, 18764, 19078, 19381, 19640, 19921, 20205, 20500,
    20813, 21162, 21465, 21794, 22137, 22453, 22756, 23067, 23350, 23636, 23926, 24227, 24521,
    24819, 25107, 25414, 25730, 26120, 26497, 26895, 27344, 27877, 28463, 29426, 31355,
};

// Change of level from one band to the next, by each 5-bit header field.
inline constexpr std::array<std::int32_t, 32> kLevelDeltas = {
    -11725, -9420, -7910, -6801, -5948, -5233, -4599, -4039, -3507, -3030, -2596,
    -2170,  -1774, -1383, -1016, -660,  -329,  -1,    337,   696,   1085,  1512,
    1962,   2433,  2968,  3569,  4314,  5279,  6622,  8154,  10076, 12975,
};

// Dequantised value of a b-bit code v at index 2^b - 1 + v; entry 0 is unused.
inline constexpr std::array<float, 127> kDequantisation = {
    0.0f,
    // 1 bit
    -0.847256f, 0.722471f,
    // 2 bits
    -1.524748f, -0.453148f, 0.375361f, 1.47179f,
    // 3 bits
    -1.982258f, -1.192938f, -0.582937f, -0.069378f, 0.390957f, 0.90692f, 1.486274f, 2.221541f,
    // 4 bits
    -2.388787f, -1.806754f, -1.410542f, -1.077361f, -0.799501f, -0.555811f, -0.333402f, -0.132449f,
    0.056802f, 0.254877f, 0.477355f, 0.738685f, 1.044306f, 1.395446f, 1.809875f, 2.391876f,
    // 5 bits
    -2.389383f, -1.988468f, -1.751404f, -1.564312f, -1.392213f, -1.216465f, -1.04695f, -0.89051f,
    -0.764558f, -0.645458f, -0.525928f, -0.405955f, -0.302972f, -0.20969f, -0.123987f, -0.047923f,
    0.025773f, 0.100134f, 0.173718f, 0.258554f, 0.35229f, 0.456988f, 0.576775f, 0.700316f,
    0.842552f, 1.009388f, 1.182135f, 1.353456f, 1.532082f, 1.733262f, 1.972235f, 2.397814f,
    // 6 bits
    -2.575631f, -2.057332f, -1.898492f, -1.772781f, -1.66626f, -1.574218f, -1.499332f, -1.431664f,
    -1.365228f, -1.300099f, -1.228093f, -1.158858f, -1.092125f, -1.013574f, -0.920285f, -0.828705f,
    -0.737489f, -0.644776f, -0.559094f, -0.485714f, -0.411032f, -0.34597f, -0.285116f, -0.234162f,
    -0.187058f, -0.14425f, -0.110717f, -0.073968f, -0.036561f, -0.007329f, 0.020361f, 0.047904f,
    0.075197f, 0.0981f, 0.122039f, 0.1459f, 0.169435f, 0.197046f, 0.225243f, 0.255687f,
    0.28701f, 0.31971f, 0.352583f, 0.388907f, 0.433492f, 0.476946f, 0.520482f, 0.564453f,
    0.612204f, 0.668593f, 0.734165f, 0.803216f, 0.878404f, 0.956621f, 1.039707f, 1.129377f,
    1.221116f, 1.308028f, 1.40248f, 1.505682f, 1.622773f, 1.772496f, 1.943088f, 2.290393f,
};

} // namespace tovarel::nellymoser
