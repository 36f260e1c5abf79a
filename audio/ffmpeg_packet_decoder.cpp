// Decoding packets of G.711, Speex or AAC through FFmpeg.
#include "audio/ffmpeg_packet_decoder.h"

#include <climits>
#include <cstring>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace tovarel {

std::unique_ptr<FfmpegPacketDecoder> FfmpegPacketDecoder::open(AVCodecID codec, int sampleRate, int channels) {
    // libspeex is looked up by name only for Speex. Every other codec, and Speex without libspeex,
    // falls back to FFmpeg's default decoder for the id.
    const AVCodec* found = codec == AV_CODEC_ID_SPEEX ? avcodec_find_decoder_by_name("libspeex") : nullptr;
    if (found == nullptr)
        found = avcodec_find_decoder(codec);
    if (found == nullptr)
        return nullptr;
    std::unique_ptr<FfmpegPacketDecoder> decoder(new FfmpegPacketDecoder);
    decoder->codec_.reset(avcodec_alloc_context3(found));
    decoder->packet_.reset(av_packet_alloc());
    decoder->frame_.reset(av_frame_alloc());
    // A failed allocation returns null, and the handle members free whatever was made.
    if (!decoder->codec_ || !decoder->packet_ || !decoder->frame_)
        return nullptr;
    // Rate and layout are set only when the caller knows them. With 0, channels is ignored and the
    // decoder takes both from the stream.
    if (sampleRate > 0) {
        decoder->codec_->sample_rate = sampleRate;
        av_channel_layout_default(&decoder->codec_->ch_layout, channels);
    }
    if (avcodec_open2(decoder->codec_.get(), found, nullptr) < 0)
        return nullptr;
    return decoder;
}

bool FfmpegPacketDecoder::decode(const std::uint8_t* data, std::size_t size, std::vector<std::int16_t>& samples) {
    // An empty packet decodes to nothing and counts as success.
    if (size == 0)
        return true;
    // This limit keeps size plus FFmpeg's padding within the int that av_new_packet takes.
    if (size > static_cast<std::size_t>(INT_MAX - AV_INPUT_BUFFER_PADDING_SIZE))
        return false;
    av_packet_unref(packet_.get());
    // av_new_packet also zeroes the padding after the data, which decoders may read past the end
    // of the packet.
    if (av_new_packet(packet_.get(), static_cast<int>(size)) < 0)
        return false;
    std::memcpy(packet_->data, data, size);
    return send(packet_.get(), samples);
}

bool FfmpegPacketDecoder::finish(std::vector<std::int16_t>& samples) {
    // A null packet starts draining, so frames the decoder holds back come out before the
    // converter itself is drained.
    if (!send(nullptr, samples))
        return false;
    // What the conversion of a frame unlike the first still holds.
    converted_.clear();
    return converter_.drain(converted_) && takeConverted(samples);
}

bool FfmpegPacketDecoder::send(const AVPacket* packet, std::vector<std::int16_t>& samples) {
    // A packet the decoder rejects is damaged: it is passed over, as players do.
    if (avcodec_send_packet(codec_.get(), packet) == AVERROR(ENOMEM))
        return false;
    // Only out-of-memory fails the send. After any other rejection, receiving still goes on, so
    // frames from earlier packets are not lost.
    for (;;) {
        const int received = avcodec_receive_frame(codec_.get(), frame_.get());
        // EAGAIN means the decoder wants the next packet and EOF means draining is done. Both end
        // this call with success.
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return true;
        // Any other receive error is passed over like a rejected packet. Only out-of-memory fails.
        if (received < 0)
            return received != AVERROR(ENOMEM);
        const bool appended = append(*frame_, samples);
        // The frame is unreferenced before the result is checked, so its buffers are released even
        // on failure and frame_ can be reused.
        av_frame_unref(frame_.get());
        if (!appended)
            return false;
    }
}

bool FfmpegPacketDecoder::append(const AVFrame& frame, std::vector<std::int16_t>& samples) {
    // The first frame fixes the output layout and rate. Every later frame is converted to that
    // form.
    if (!converter_.hasOutput() && !converter_.setOutput(frame.ch_layout, frame.sample_rate, AV_SAMPLE_FMT_S16))
        return false;
    converted_.clear();
    return converter_.append(frame, converted_) && takeConverted(samples);
}

bool FfmpegPacketDecoder::takeConverted(std::vector<std::int16_t>& samples) {
    if (converted_.empty())
        return true; // (an empty vector's data may be null, which memcpy must not get)
    const std::size_t start = samples.size();
    // converted_ counts bytes. For example, 4096 bytes of stereo are 2048 int16 values, or 1024
    // sample frames.
    samples.resize(start + converted_.size() / sizeof(std::int16_t));
    std::memcpy(samples.data() + start, converted_.data(), converted_.size());
    // Only the part appended from start onward is narrowed to two channels, so samples from
    // earlier calls are left alone.
    keepFirstTwoChannels(samples, start, converter_.channels());
    return true;
}

} // namespace tovarel
