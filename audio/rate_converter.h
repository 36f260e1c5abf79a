// Converting sound to 16-bit samples at another rate and channel count: 8-bit samples widened,
// rates changed, mono spread on two sides. The FFmpeg module implements it; header-only, like
// AudioSource.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tovarel {

class RateConverter {
public:
    virtual ~RateConverter() = default;
    // Converts `frames` frames of interleaved samples (16-bit signed, or 8-bit unsigned where the
    // converter was made for them) and appends the result (interleaved 16-bit, at the output rate
    // and channels) to `out`. A null `in` asks for what the converter still holds at the end.
    // False when the conversion failed.
    virtual bool convert(const void* in, std::size_t frames, std::vector<std::int16_t>& out) = 0;
};

} // namespace tovarel
