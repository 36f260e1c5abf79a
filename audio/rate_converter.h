// Converting 16-bit sound to another sample rate and channel count. The FFmpeg module implements
// it; header-only, like AudioSource.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tovarel {

class RateConverter {
public:
    virtual ~RateConverter() = default;
    // Converts `frames` frames of interleaved 16-bit samples and appends the result (interleaved,
    // at the output rate and channels) to `out`. A null `in` asks for what the converter still
    // holds at the end. False when the conversion failed.
    virtual bool convert(const std::int16_t* in, std::size_t frames, std::vector<std::int16_t>& out) = 0;
};

} // namespace tovarel
