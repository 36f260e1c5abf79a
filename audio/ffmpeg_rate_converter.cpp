// Sample-rate conversion through FFmpeg's resampler.
#include "audio/ffmpeg_rate_converter.h"

#include <climits>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace tovarel {

std::unique_ptr<FfmpegRateConverter> FfmpegRateConverter::open(int inRate, int inChannels, int inBits, int outRate,
                                                               int outChannels) {
    // Only mono or stereo at 8 or 16 bits is accepted. Anything else gives null before a resampler
    // is allocated.
    if (inRate <= 0 || outRate <= 0 || inChannels < 1 || inChannels > 2 || outChannels < 1 || outChannels > 2 ||
        (inBits != 8 && inBits != 16))
        return nullptr;
    AVChannelLayout inLayout, outLayout;
    av_channel_layout_default(&inLayout, inChannels);
    av_channel_layout_default(&outLayout, outChannels);
    SwrContext* context = nullptr;
    // 8-bit samples become (x - 128) x 256.
    const AVSampleFormat inFormat = inBits == 8 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16;
    if (swr_alloc_set_opts2(&context, &outLayout, AV_SAMPLE_FMT_S16, outRate, &inLayout, inFormat, inRate, 0, nullptr) < 0)
        return nullptr;
    std::unique_ptr<FfmpegRateConverter> converter(new FfmpegRateConverter);
    // From here resampler_ owns the context, so a later failure frees it through the handle.
    converter->resampler_.reset(context);
    converter->outChannels_ = outChannels;
    // Mono is heard the same on both sides: no -3 dB centre mix for an upmix.
    if (inChannels == 1 && outChannels == 2)
        av_opt_set_double(context, "center_mix_level", 1.0, 0);
    if (swr_init(context) < 0)
        return nullptr;
    return converter;
}

bool FfmpegRateConverter::convert(const void* in, std::size_t frames, std::vector<std::int16_t>& out) {
    // The cap keeps frames within the int that swr takes.
    if (frames > static_cast<std::size_t>(INT_MAX / 2))
        return false;
    // A null input flushes: with 0 frames in, swr_convert gives out what the resampler still holds
    // from earlier calls.
    const int inCount = in ? static_cast<int>(frames) : 0;
    // room is an upper bound of output frames, counting buffered input. For example, 441 frames
    // from 44100 to 22050 Hz give about 220 plus what is held.
    const int room = swr_get_out_samples(resampler_.get(), inCount);
    if (room < 0)
        return false;
    const std::size_t start = out.size();
    // out grows by the bound, then shrinks to the frames actually made times the channel count.
    out.resize(start + static_cast<std::size_t>(room) * static_cast<std::size_t>(outChannels_));
    // Packed formats use a single plane, so one pointer on each side suffices.
    auto* target = reinterpret_cast<std::uint8_t*>(out.data() + start);
    const auto* source = reinterpret_cast<const std::uint8_t*>(in);
    const int made = swr_convert(resampler_.get(), &target, room, in ? &source : nullptr, inCount);
    if (made < 0) {
        // On error, out is restored to its old size so no partial block is left.
        out.resize(start);
        return false;
    }
    out.resize(start + static_cast<std::size_t>(made) * static_cast<std::size_t>(outChannels_));
    return true;
}

} // namespace tovarel
