// Bringing FFmpeg's decoded frames to one fixed form: packed samples of one width at one layout and
// rate, whatever form each frame comes in. Part of the FFmpeg module.
#pragma once

#include "audio/ffmpeg_handles.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

namespace tovarel {

// A channel layout that frees what it holds.
struct OwnedLayout {
    AVChannelLayout value{};
    OwnedLayout() = default;
    OwnedLayout(const OwnedLayout&) = delete;
    OwnedLayout& operator=(const OwnedLayout&) = delete;
    ~OwnedLayout() { av_channel_layout_uninit(&value); }
    bool assign(const AVChannelLayout& from) { return av_channel_layout_copy(&value, &from) >= 0; }
    bool operator==(const AVChannelLayout& other) const { return av_channel_layout_compare(&value, &other) == 0; }
};

class FrameConverter {
public:
    // The form every frame is brought to: `layout` and `rate`, packed `format` (AV_SAMPLE_FMT_S16
    // or AV_SAMPLE_FMT_U8). False when it cannot be set.
    bool setOutput(const AVChannelLayout& layout, int rate, AVSampleFormat format);
    bool hasOutput() const { return rate_ > 0; }
    int channels() const { return layout_.value.nb_channels; }
    int rate() const { return rate_; }
    std::size_t frameBytes() const;

    // Appends the frame's samples in the output form to `out` (interleaved bytes). A frame unlike
    // the one before gets a new conversion, once the old one has handed over what it still holds.
    bool append(const AVFrame& frame, std::vector<std::uint8_t>& out);
    // Appends what the conversion still holds at the end.
    bool drain(std::vector<std::uint8_t>& out);

private:
    bool prepare(const AVFrame& frame, std::vector<std::uint8_t>& out);
    bool convert(const std::uint8_t* const* in, int count, std::vector<std::uint8_t>& out);

    OwnedLayout layout_;
    int rate_ = 0;
    AVSampleFormat format_ = AV_SAMPLE_FMT_S16;
    // The frames the resampler is set up for.
    ResamplerPtr resampler_;
    OwnedLayout resamplerLayout_;
    int resamplerRate_ = 0;
    int resamplerFormat_ = AV_SAMPLE_FMT_NONE;
};

// Keeps the first two channels of interleaved 16-bit frames of `channels` channels, in place;
// `samples` then holds frames of min(channels, 2).
void keepFirstTwoChannels(std::vector<std::int16_t>& samples, std::size_t from, int channels);

} // namespace tovarel
