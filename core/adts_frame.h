// What every ADTS frame of AAC audio shares: its 7-byte header and the table of its rates.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tovarel {

inline constexpr std::size_t kAdtsHeaderSize = 7;

// Samples a raw AAC-LC frame decodes to (HE-AAC doubles them, at twice the rate).
inline constexpr std::uint64_t kAacFrameSamples = 1024;

// Sampling frequency by ADTS / AudioSpecificConfig index.
inline constexpr std::array<std::int32_t, 13> kAdtsSampleRates = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                                                   22050, 16000, 12000, 11025, 8000,  7350};

} // namespace tovarel
