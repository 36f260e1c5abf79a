// An AudioSource over FFmpeg's libavformat, libavcodec and libswresample.
#include "audio/ffmpeg_audio_source.h"

#include "audio/ffmpeg_demuxed_stream.h"
#include "audio/ffmpeg_handles.h"
#include "audio/ffmpeg_input.h"

#include "core/adts_frame.h"
#include "core/mp3_frame_header.h"
#include "platform/path.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/intreadwrite.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace tovarel {
namespace {

struct ParametersFreer {
    void operator()(AVCodecParameters* parameters) const { avcodec_parameters_free(&parameters); }
};
using ParametersPtr = std::unique_ptr<AVCodecParameters, ParametersFreer>;

// The format FFmpeg should assume for files of our own kinds, by their extension.
const AVInputFormat* formatByExtension(const std::string& path) {
    for (const auto& [extension, name] : {std::pair{".mp3", "mp3"}, std::pair{".wav", "wav"}, std::pair{".aac", "aac"}}) {
        if (platform::hasExtension(path, extension))
            return av_find_input_format(name);
    }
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
        return blocks * static_cast<std::int64_t>(kAacFrameSamples) * parameters.sample_rate / kAdtsSampleRates[rateIndex];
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

// Counts the decoded samples per channel of the whole stream, without decoding; nothing when
// a read of the file fails.
std::optional<std::int64_t> countFrames(Input& input, int streamIndex) {
    const AVStream& stream = *input.format().streams[streamIndex];
    PacketPtr packet(av_packet_alloc());
    if (!packet)
        return 0;
    std::int64_t frames = 0;
    for (PacketRead read; (read = input.readPacket(*packet)) != PacketRead::End;) {
        if (read == PacketRead::Failed)
            return std::nullopt;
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
    std::unique_ptr<ModuleFileInput> file;
    std::unique_ptr<DemuxedStream> decoding;
};

FfmpegAudioSource::FfmpegAudioSource(const ModuleFiles& files) : files_(files) {}

FfmpegAudioSource::~FfmpegAudioSource() { FfmpegAudioSource::close(); }

void FfmpegAudioSource::close() { stream_.reset(); }

int FfmpegAudioSource::open(const std::string& path, int /*reserved*/) {
    close();
    resetProperties();
    bool readFailed = false;
    const auto fail = [&] {
        failed_ = readFailed;
        return 0;
    };

    // Files named .mp3, .wav or .aac (the program's own) are opened as such: FFmpeg's guess needs
    // a few MP3 frames and takes a sound of one to three frames (a click in a game) for something
    // else. Other files, or a name that does not fit, are left to the guess.
    auto stream = std::make_unique<Stream>();
    stream->file = ModuleFileInput::open(files_, path);
    if (!stream->file)
        return fail();
    const AVInputFormat* format = formatByExtension(path);

    // First pass: find the audio stream, its parameters and its exact decoded length.
    std::unique_ptr<Input> probe = Input::openAs(*stream->file, path.c_str(), format, readFailed);
    if (!probe)
        return fail();
    if (avformat_find_stream_info(&probe->format(), nullptr) < 0) {
        readFailed = probe->readFailed();
        return fail();
    }
    const int streamIndex = av_find_best_stream(&probe->format(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (streamIndex < 0)
        return fail();
    ParametersPtr parameters(avcodec_parameters_alloc());
    if (!parameters || avcodec_parameters_copy(parameters.get(), probe->format().streams[streamIndex]->codecpar) < 0)
        return fail();
    const std::optional<std::int64_t> counted = countFrames(*probe, streamIndex);
    readFailed = !counted;
    const std::int64_t frames = counted.value_or(0);
    const std::int64_t fileBytes = probe->format().pb ? avio_size(probe->format().pb) : -1;
    probe.reset();
    const int channels = parameters->ch_layout.nb_channels;
    if (frames <= 0 || channels <= 0 || parameters->sample_rate <= 0)
        return fail();

    // Second pass: decode from the start, every frame converted to the stream's layout and rate,
    // packed 16-bit (or 8-bit).
    const bool eightBit = isEightBit(parameters->format);
    stream->decoding = DemuxedStream::open(Input::openAs(*stream->file, path.c_str(), format, readFailed), streamIndex,
                                           *parameters, eightBit ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16);
    if (!stream->decoding)
        return fail();

    sampleRate_ = parameters->sample_rate;
    sourceChannels_ = channels;
    outputChannels_ = channels < 2 ? 1 : 2;
    bitsPerSample_ = eightBit ? 8 : 16;
    bytesPerSample_ = eightBit ? 1 : 2;
    length_ = static_cast<std::uint64_t>(frames) * stream->decoding->frameBytes();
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
    DemuxedStream& s = *stream_->decoding;
    s.fill(kAudioBlockFrames);
    failed_ = s.failed();
    const std::size_t count = std::min<std::size_t>(kAudioBlockFrames, s.pendingFrames());
    if (count == 0)
        return 0;
    const std::uint8_t* in = s.pending();
    const auto sampleBytes = static_cast<std::size_t>(bytesPerSample_);
    const std::size_t frameBytes = s.frameBytes();
    if (s.channels() == 1) {
        std::memcpy(left, in, count * sampleBytes);
    } else {
        auto* l = static_cast<std::uint8_t*>(left);
        auto* r = static_cast<std::uint8_t*>(right);
        for (std::size_t i = 0; i < count; ++i, in += frameBytes) {
            std::memcpy(l + i * sampleBytes, in, sampleBytes);
            std::memcpy(r + i * sampleBytes, in + sampleBytes, sampleBytes);
        }
    }
    s.take(count);
    position_ += count * frameBytes;
    return static_cast<int>(count);
}

} // namespace tovarel
