// A RateConverter over FFmpeg's resampler.
#pragma once

#include "audio/ffmpeg_handles.h"
#include "audio/rate_converter.h"

#include <memory>

namespace tovarel {

class FfmpegRateConverter final : public RateConverter {
public:
    // From `inRate` Hz with `inChannels` of `inBits` (8: unsigned, 16: signed) to 16-bit samples
    // at `outRate` Hz with `outChannels` (1 or 2 each); null when the resampler does not open.
    // Mono becomes stereo by playing on both sides.
    static std::unique_ptr<FfmpegRateConverter> open(int inRate, int inChannels, int inBits, int outRate, int outChannels);

    bool convert(const void* in, std::size_t frames, std::vector<std::int16_t>& out) override;

private:
    FfmpegRateConverter() = default;

    ResamplerPtr resampler_;
    int outChannels_ = 2;
};

} // namespace tovarel
