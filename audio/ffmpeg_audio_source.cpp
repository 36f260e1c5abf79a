// An AudioSource over FFmpeg's libavformat, libavcodec and libswresample.
#include "audio/ffmpeg_audio_source.h"

#include "core/adts_frame.h"
#include "core/mp3_frame_header.h"
#include "platform/path.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/intreadwrite.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace tovarel {
namespace {

struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct ParametersFreer {
    void operator()(AVCodecParameters* parameters) const { avcodec_parameters_free(&parameters); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct ResamplerFreer {
    void operator()(SwrContext* context) const { swr_free(&context); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFreer>;
using ParametersPtr = std::unique_ptr<AVCodecParameters, ParametersFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using ResamplerPtr = std::unique_ptr<SwrContext, ResamplerFreer>;

constexpr std::int64_t kAacFrameSamples = 1024;

// The format FFmpeg should assume for files of our own kinds, by their extension.
const AVInputFormat* formatByExtension(const std::string& path) {
    for (const auto& [extension, name] : {std::pair{".mp3", "mp3"}, std::pair{".wav", "wav"}, std::pair{".aac", "aac"}}) {
        if (platform::hasExtension(path, extension))
            return av_find_input_format(name);
    }
    return nullptr;
}

// Files named .mp3, .wav or .aac (the extractors' own) are opened as such: FFmpeg's guess needs
// a few MP3 frames and takes a sound of one to three frames (a click in a game) for something
// else. Other files, or a name that does not fit, are left to the guess.
FormatPtr openFormat(const std::string& path) {
    AVFormatContext* context = nullptr;
    if (const AVInputFormat* format = formatByExtension(path);
        format && avformat_open_input(&context, path.c_str(), format, nullptr) >= 0)
        return FormatPtr(context);
    if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) >= 0)
        return FormatPtr(context);
    return nullptr;
}

// Decoded samples per channel that one packet gives, before any skipping.
std::int64_t packetFrames(const AVCodecParameters& parameters, const AVPacket& packet, AVRational timeBase) {
    if (parameters.codec_id == AV_CODEC_ID_MP3) {
        const auto header = parseMp3FrameHeader(packet.data, static_cast<std::size_t>(packet.size));
        return header ? header->samplesPerFrame : 0;
    }
    if (parameters.codec_id == AV_CODEC_ID_AAC && packet.size >= static_cast<int>(kAdtsHeaderSize) &&
        packet.data[0] == 0xFF && (packet.data[1] & 0xF0) == 0xF0) {
        const unsigned rateIndex = (packet.data[2] >> 2) & 0xF;
        const std::int64_t blocks = (packet.data[6] & 3) + 1;
        if (rateIndex >= kAdtsSampleRates.size())
            return 0;
        // HE-AAC decodes to twice the rate its ADTS headers state; the decoder's rate tells.
        return blocks * kAacFrameSamples * parameters.sample_rate / kAdtsSampleRates[rateIndex];
    }
    if (const int frames = av_get_audio_frame_duration2(const_cast<AVCodecParameters*>(&parameters), packet.size); frames > 0)
        return frames;
    return packet.duration > 0 ? av_rescale_q(packet.duration, timeBase, AVRational{1, parameters.sample_rate}) : 0;
}

// Samples the demuxer tells the decoder to drop from the start and the end of a packet.
std::int64_t skippedFrames(const AVPacket& packet) {
    std::size_t size = 0;
    const std::uint8_t* data = av_packet_get_side_data(&packet, AV_PKT_DATA_SKIP_SAMPLES, &size);
    if (data == nullptr || size < 8)
        return 0;
    return std::int64_t{AV_RL32(data)} + AV_RL32(data + 4);
}

// Counts the decoded samples per channel of the whole stream, without decoding.
std::int64_t countFrames(AVFormatContext& format, int streamIndex) {
    const AVStream& stream = *format.streams[streamIndex];
    PacketPtr packet(av_packet_alloc());
    if (!packet)
        return 0;
    std::int64_t frames = 0;
    while (av_read_frame(&format, packet.get()) >= 0) {
        if (packet->stream_index == streamIndex) {
            const std::int64_t produced = packetFrames(*stream.codecpar, *packet, stream.time_base);
            frames += std::max<std::int64_t>(0, produced - skippedFrames(*packet));
        }
        av_packet_unref(packet.get());
    }
    return frames;
}

bool isEightBit(int format) { return format == AV_SAMPLE_FMT_U8 || format == AV_SAMPLE_FMT_U8P; }

} // namespace

struct FfmpegAudioSource::Stream {
    FormatPtr format;
    CodecPtr codec;
    ResamplerPtr resampler;
    PacketPtr packet{av_packet_alloc()};
    FramePtr frame{av_frame_alloc()};
    int streamIndex = -1;
    int channels = 0;
    int bytesPerSample = 2;
    AVSampleFormat outputFormat = AV_SAMPLE_FMT_S16;
    bool demuxerDone = false;
    bool decoderDone = false;
    // Converted, interleaved samples not delivered yet.
    std::vector<std::uint8_t> pending;
    std::size_t pendingStart = 0;

    std::size_t frameBytes() const { return static_cast<std::size_t>(channels * bytesPerSample); }
    std::size_t pendingFrames() const { return (pending.size() - pendingStart) / frameBytes(); }

    // Sets up the conversion to packed 16-bit (or 8-bit) samples in the frame's own layout and rate.
    bool prepareResampler(const AVFrame& decoded) {
        if (resampler)
            return true;
        SwrContext* context = nullptr;
        // Takes its layouts by non-const pointer in this FFmpeg version, but only reads them.
        auto* layout = const_cast<AVChannelLayout*>(&decoded.ch_layout);
        if (swr_alloc_set_opts2(&context, layout, outputFormat, decoded.sample_rate, layout,
                                static_cast<AVSampleFormat>(decoded.format), decoded.sample_rate, 0, nullptr) < 0)
            return false;
        resampler.reset(context);
        return swr_init(context) >= 0;
    }

    // Appends the converted samples of a decoded frame; frames of another layout are dropped.
    void append(const AVFrame& decoded) {
        if (decoded.ch_layout.nb_channels != channels || !prepareResampler(decoded))
            return;
        if (pendingStart > 0) {
            pending.erase(pending.begin(), pending.begin() + static_cast<long>(pendingStart));
            pendingStart = 0;
        }
        const int room = swr_get_out_samples(resampler.get(), decoded.nb_samples);
        if (room <= 0)
            return;
        const std::size_t before = pending.size();
        pending.resize(before + static_cast<std::size_t>(room) * frameBytes());
        std::uint8_t* out = pending.data() + before;
        const int converted = swr_convert(resampler.get(), &out, room, const_cast<const std::uint8_t**>(decoded.extended_data),
                                          decoded.nb_samples);
        pending.resize(before + static_cast<std::size_t>(std::max(converted, 0)) * frameBytes());
    }

    // Decodes until at least `wanted` frames are pending or the stream ends. A packet the decoder
    // rejects (damaged data) is skipped; a read error counts as the end of the file.
    void fill(std::size_t wanted) {
        while (pendingFrames() < wanted && !decoderDone) {
            const int received = avcodec_receive_frame(codec.get(), frame.get());
            if (received == 0) {
                append(*frame);
                av_frame_unref(frame.get());
                continue;
            }
            if (received != AVERROR(EAGAIN)) {
                decoderDone = true;
                break;
            }
            if (demuxerDone) {
                decoderDone = true; // drained and still asking for input: nothing more will come
                break;
            }
            if (av_read_frame(format.get(), packet.get()) < 0) {
                demuxerDone = true;
                avcodec_send_packet(codec.get(), nullptr);
                continue;
            }
            if (packet->stream_index == streamIndex)
                avcodec_send_packet(codec.get(), packet.get());
            av_packet_unref(packet.get());
        }
    }
};

FfmpegAudioSource::FfmpegAudioSource() = default;

FfmpegAudioSource::~FfmpegAudioSource() { FfmpegAudioSource::close(); }

void FfmpegAudioSource::close() { stream_.reset(); }

int FfmpegAudioSource::open(const std::string& path, int /*reserved*/) {
    close();
    resetProperties();

    // First pass: find the audio stream, its parameters and its exact decoded length.
    FormatPtr probe = openFormat(path);
    if (!probe || avformat_find_stream_info(probe.get(), nullptr) < 0)
        return 0;
    const int streamIndex = av_find_best_stream(probe.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (streamIndex < 0)
        return 0;
    ParametersPtr parameters(avcodec_parameters_alloc());
    if (!parameters || avcodec_parameters_copy(parameters.get(), probe->streams[streamIndex]->codecpar) < 0)
        return 0;
    const std::int64_t frames = countFrames(*probe, streamIndex);
    const std::int64_t fileBytes = probe->pb ? avio_size(probe->pb) : -1;
    probe.reset();
    const int channels = parameters->ch_layout.nb_channels;
    if (frames <= 0 || channels <= 0 || parameters->sample_rate <= 0)
        return 0;

    // Second pass: decode from the start.
    auto stream = std::make_unique<Stream>();
    stream->format = openFormat(path);
    const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
    if (!stream->format || !decoder || !stream->packet || !stream->frame ||
        streamIndex >= static_cast<int>(stream->format->nb_streams))
        return 0;
    stream->codec.reset(avcodec_alloc_context3(decoder));
    if (!stream->codec || avcodec_parameters_to_context(stream->codec.get(), parameters.get()) < 0 ||
        avcodec_open2(stream->codec.get(), decoder, nullptr) < 0)
        return 0;
    stream->streamIndex = streamIndex;
    stream->channels = channels;
    const bool eightBit = isEightBit(parameters->format);
    stream->outputFormat = eightBit ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16;
    stream->bytesPerSample = eightBit ? 1 : 2;

    sampleRate_ = parameters->sample_rate;
    sourceChannels_ = channels;
    outputChannels_ = channels < 2 ? 1 : 2;
    bitsPerSample_ = eightBit ? 8 : 16;
    bytesPerSample_ = stream->bytesPerSample;
    length_ = static_cast<std::uint64_t>(frames) * stream->frameBytes();
    const double seconds = static_cast<double>(frames) / sampleRate_;
    durationSeconds_ = static_cast<std::int32_t>(seconds);
    bitrateKbps_ = audioBitrateKbps(fileBytes > 0 ? static_cast<std::uint64_t>(fileBytes) : 0, seconds, sourceChannels_,
                                    bitsPerSample_, sampleRate_);
    stream_ = std::move(stream);
    return 1;
}

int FfmpegAudioSource::read(void* left, void* right) {
    if (!stream_)
        return 0;
    Stream& s = *stream_;
    s.fill(kAudioBlockFrames);
    const std::size_t count = std::min<std::size_t>(kAudioBlockFrames, s.pendingFrames());
    if (count == 0)
        return 0;
    const std::uint8_t* in = s.pending.data() + s.pendingStart;
    const std::size_t sampleBytes = static_cast<std::size_t>(s.bytesPerSample);
    if (s.channels == 1) {
        std::memcpy(left, in, count * sampleBytes);
    } else {
        auto* l = static_cast<std::uint8_t*>(left);
        auto* r = static_cast<std::uint8_t*>(right);
        const std::size_t frameBytes = s.frameBytes();
        for (std::size_t i = 0; i < count; ++i, in += frameBytes) {
            std::memcpy(l + i * sampleBytes, in, sampleBytes);
            std::memcpy(r + i * sampleBytes, in + sampleBytes, sampleBytes);
        }
    }
    s.pendingStart += count * s.frameBytes();
    position_ += count * s.frameBytes();
    return static_cast<int>(count);
}

} // namespace tovarel
