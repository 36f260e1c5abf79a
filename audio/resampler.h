// Converts blocks of PCM between sample widths: 8-bit unsigned to 16-bit signed, as the MP3
// encoder needs 16-bit samples.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tovarel {

class Resampler {
public:
    virtual ~Resampler() = default;

    // The formats, set before the first conversion (-1 until then).
    std::int32_t outChannels = -1, outRate = -1, outBits = -1;
    std::int32_t inChannels = -1, inRate = -1, inBits = -1;

    // Converts `count` samples per channel (`inRight` and `outRight` are used for two channels).
    // Supported: 8 to 16 bits (x becomes (x - 128) x 256) and 16 to 16 bits (a copy), with equal
    // channels and rates; returns 1 and stores the output count, or 0 for any other formats.
    int convert(const void* inLeft, const void* inRight, std::size_t count, std::int16_t* outLeft,
                std::int16_t* outRight, std::size_t& outCount) const;
};

} // namespace tovarel
