// FLAC through FFmpeg's encoder and muxer.
#include "audio/ffmpeg_flac_encoder.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace tovarel {
namespace {

// FFmpeg's levels run from 0 to 12. Its encoder takes about as long at every level up to its
// default of 5 (the lower ones leave out the LPC and stereo search that shrink the files by a
// third), so the default it is: about 45 % of WAV's size for music.
constexpr int kCompressionLevel = 5;

} // namespace

std::unique_ptr<FfmpegFlacEncoder> FfmpegFlacEncoder::open(ByteOutput& bytes, int sampleRate, int channels) {
    const AVCodec* found = avcodec_find_encoder(AV_CODEC_ID_FLAC);
    // Only mono and stereo are accepted.
    if (!found || sampleRate <= 0 || channels < 1 || channels > 2)
        return nullptr;
    std::unique_ptr<FfmpegFlacEncoder> encoder(new FfmpegFlacEncoder);
    encoder->output_ = Output::open(bytes, "flac");
    encoder->codec_.reset(avcodec_alloc_context3(found));
    encoder->packet_.reset(av_packet_alloc());
    encoder->frame_.reset(av_frame_alloc());
    if (!encoder->output_ || !encoder->codec_ || !encoder->packet_ || !encoder->frame_)
        return nullptr;
    AVCodecContext& codec = *encoder->codec_;
    // Packed 16-bit, the same interleaved layout that write() copies in unchanged.
    codec.sample_fmt = AV_SAMPLE_FMT_S16;
    codec.sample_rate = sampleRate;
    av_channel_layout_default(&codec.ch_layout, channels);
    // A time base of one sample makes each frame's pts its count of sample frames from the start,
    // which is what position_ holds.
    codec.time_base = AVRational{1, sampleRate};
    codec.compression_level = kCompressionLevel;
    // Asks FFmpeg for output that does not vary between builds, so the same samples give the same
    // bytes.
    codec.flags |= AV_CODEC_FLAG_BITEXACT;
    // No room kept for tags: FFmpeg keeps 8 KiB, as much as a short sound itself takes.
    encoder->output_->format().metadata_header_padding = 0;
    AVStream* stream = avformat_new_stream(&encoder->output_->format(), nullptr);
    // frame_size is known only once the codec is open. write() cuts the input into frames of
    // exactly this size, so a size of 0 could never complete a frame.
    if (!stream || avcodec_open2(&codec, found, nullptr) < 0 || codec.frame_size <= 0 ||
        avcodec_parameters_from_context(stream->codecpar, &codec) < 0)
        return nullptr;
    stream->time_base = codec.time_base;
    if (!encoder->output_->writeHeader())
        return nullptr;
    encoder->channels_ = channels;
    // Room for one full frame of interleaved samples, so filling held_ never reallocates.
    encoder->held_.reserve(static_cast<std::size_t>(codec.frame_size) * static_cast<std::size_t>(channels));
    return encoder;
}

bool FfmpegFlacEncoder::write(const std::int16_t* samples, std::size_t frames) {
    const auto frameSize = static_cast<std::size_t>(codec_->frame_size);
    const auto channels = static_cast<std::size_t>(channels_);
    while (frames > 0) {
        // Example: with a frame_size of 4608, 1000 frames held and 5000 given, 3608 are taken and
        // a full frame is encoded. The next pass holds 0 and takes 1392, which stay held.
        const std::size_t held = held_.size() / channels;
        const std::size_t take = std::min(frames, frameSize - held);
        held_.insert(held_.end(), samples, samples + take * channels);
        samples += take * channels;
        frames -= take;
        if (held + take == frameSize && !encodeHeld(frameSize))
            return false;
    }
    return true;
}

bool FfmpegFlacEncoder::finish() {
    // The last frame may be shorter than frame_size.
    if (!held_.empty() && !encodeHeld(held_.size() / static_cast<std::size_t>(channels_)))
        return false;
    // A null frame puts the encoder into draining, so it hands over its remaining packets before
    // the muxer finishes.
    return send(nullptr) && output_->finish();
}

bool FfmpegFlacEncoder::encodeHeld(std::size_t frames) {
    AVFrame& frame = *frame_;
    // Dropping the previous frame's buffer makes av_frame_get_buffer allocate a new one instead of
    // writing into a buffer the encoder may still reference.
    av_frame_unref(&frame);
    frame.nb_samples = static_cast<int>(frames);
    frame.format = AV_SAMPLE_FMT_S16;
    frame.sample_rate = codec_->sample_rate;
    if (av_channel_layout_copy(&frame.ch_layout, &codec_->ch_layout) < 0 || av_frame_get_buffer(&frame, 0) < 0)
        return false;
    // Packed S16 has one plane, so all channels go interleaved into data[0]; held_.size() is
    // frames times channels here.
    std::memcpy(frame.data[0], held_.data(), held_.size() * sizeof(std::int16_t));
    frame.pts = position_;
    position_ += static_cast<std::int64_t>(frames);
    held_.clear();
    return send(&frame);
}

bool FfmpegFlacEncoder::send(const AVFrame* frame) {
    if (avcodec_send_frame(codec_.get(), frame) < 0)
        return false;
    for (;;) {
        const int received = avcodec_receive_packet(codec_.get(), packet_.get());
        // EAGAIN means the encoder needs more input, and EOF means it is fully drained after the
        // null frame; both end this call successfully.
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return true;
        if (received < 0)
            return false;
        // The muxer has a single stream.
        packet_->stream_index = 0;
        const bool written = output_->writePacket(*packet_, codec_->time_base);
        av_packet_unref(packet_.get());
        if (!written)
            return false;
    }
}

} // namespace tovarel
