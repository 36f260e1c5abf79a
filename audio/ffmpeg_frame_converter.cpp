// Bringing decoded frames to one fixed form.
#include "audio/ffmpeg_frame_converter.h"

#include <algorithm>
#include <cstring>

namespace tovarel {

bool FrameConverter::setOutput(const AVChannelLayout& layout, int rate, AVSampleFormat format) {
    // rate_ is set only after the layout copy succeeds, so hasOutput() stays false when any check
    // fails.
    if (rate <= 0 || layout.nb_channels <= 0 || !layout_.assign(layout))
        return false;
    rate_ = rate;
    format_ = format;
    return true;
}

std::size_t FrameConverter::frameBytes() const {
    // For example, stereo S16 gives 2 × 2 = 4 bytes per frame.
    return static_cast<std::size_t>(channels()) * static_cast<std::size_t>(av_get_bytes_per_sample(format_));
}

bool FrameConverter::prepare(const AVFrame& frame, std::vector<std::uint8_t>& out) {
    // The existing resampler is reused while frames keep its rate, format and layout.
    if (resampler_ && resamplerRate_ == frame.sample_rate && resamplerFormat_ == frame.format &&
        resamplerLayout_ == frame.ch_layout)
        return true;
    // The old resampler's buffered samples are flushed into out before it is replaced, so none are
    // lost at the change.
    if (!drain(out))
        return false;
    resampler_.reset();
    SwrContext* context = nullptr;
    // Takes its layouts by non-const pointer in this FFmpeg version, but only reads them.
    auto* inputLayout = const_cast<AVChannelLayout*>(&frame.ch_layout);
    const auto inputFormat = static_cast<AVSampleFormat>(frame.format);
    // The output side is the fixed form and the input side is the frame's own.
    if (swr_alloc_set_opts2(&context, &layout_.value, format_, rate_, inputLayout, inputFormat, frame.sample_rate, 0,
                            nullptr) < 0)
        return false;
    resampler_.reset(context);
    // On failure the resampler is dropped, so the next frame starts a new attempt.
    if (swr_init(context) < 0 || !resamplerLayout_.assign(frame.ch_layout)) {
        resampler_.reset();
        return false;
    }
    resamplerRate_ = frame.sample_rate;
    resamplerFormat_ = frame.format;
    return true;
}

bool FrameConverter::convert(const std::uint8_t* const* in, int count, std::vector<std::uint8_t>& out) {
    // This gives an upper bound for the output of count input samples plus what is buffered. out
    // grows by that much and then shrinks to what swr_convert wrote; a null input with count 0
    // flushes.
    const int room = swr_get_out_samples(resampler_.get(), count);
    if (room < 0)
        return false;
    if (room == 0)
        return true;
    const std::size_t before = out.size();
    out.resize(before + static_cast<std::size_t>(room) * frameBytes());
    std::uint8_t* target = out.data() + before;
    // Takes its input by pointer to non-const pointers, but only reads it.
    const int converted = swr_convert(resampler_.get(), &target, room, const_cast<const std::uint8_t**>(in), count);
    // A negative result shrinks out back to its earlier size.
    out.resize(before + static_cast<std::size_t>(std::max(converted, 0)) * frameBytes());
    return converted >= 0;
}

bool FrameConverter::append(const AVFrame& frame, std::vector<std::uint8_t>& out) {
    if (!hasOutput())
        return false;
    // A frame already in the output form is copied as it is (the conversion would copy it too).
    if (!resampler_ && frame.format == format_ && frame.sample_rate == rate_ && layout_ == frame.ch_layout) {
        const std::size_t bytes = static_cast<std::size_t>(frame.nb_samples) * frameBytes();
        out.insert(out.end(), frame.data[0], frame.data[0] + bytes);
        return true;
    }
    return prepare(frame, out) && convert(frame.extended_data, frame.nb_samples, out);
}

// With no resampler, nothing is buffered.
bool FrameConverter::drain(std::vector<std::uint8_t>& out) { return !resampler_ || convert(nullptr, 0, out); }

void keepFirstTwoChannels(std::vector<std::int16_t>& samples, std::size_t from, int channels) {
    if (channels <= 2)
        return;
    const auto step = static_cast<std::size_t>(channels);
    std::size_t kept = from;
    // Example: 6 channels, 12 samples and a from of 0 keep samples 0, 1, 6 and 7, then resize to
    // 4. Samples before from are untouched, and a trailing partial frame is dropped.
    for (std::size_t at = from; at + step <= samples.size(); at += step) {
        samples[kept++] = samples[at];
        samples[kept++] = samples[at + 1];
    }
    samples.resize(kept);
}

} // namespace tovarel
