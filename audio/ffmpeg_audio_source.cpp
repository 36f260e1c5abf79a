// An AudioSource over FFmpeg's libavformat, libavcodec and libswresample.
#include "audio/ffmpeg_audio_source.h"

#include "audio/ffmpeg_handles.h"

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

struct FileCloser {
    const ModuleFiles* files;
    void operator()(void* file) const { files->close(file); }
};
struct IoFreer {
    void operator()(AVIOContext* io) const {
        av_freep(&io->buffer); // FFmpeg may have replaced the buffer it was given
        avio_context_free(&io);
    }
};
struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct ParametersFreer {
    void operator()(AVCodecParameters* parameters) const { avcodec_parameters_free(&parameters); }
};
using FilePtr = std::unique_ptr<void, FileCloser>;
using IoPtr = std::unique_ptr<AVIOContext, IoFreer>;
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using ParametersPtr = std::unique_ptr<AVCodecParameters, ParametersFreer>;

constexpr std::int64_t kAacFrameSamples = 1024;

// The format FFmpeg should assume for files of our own kinds, by their extension.
const AVInputFormat* formatByExtension(const std::string& path) {
    for (const auto& [extension, name] : {std::pair{".mp3", "mp3"}, std::pair{".wav", "wav"}, std::pair{".aac", "aac"}}) {
        if (platform::hasExtension(path, extension))
            return av_find_input_format(name);
    }
    return nullptr;
}

// FFmpeg reads the file in pieces of this size (its own file reading takes 32 KiB).
constexpr int kReadBufferSize = 128 * 1024;

// A file open in FFmpeg's demuxer, whose bytes come through the engine's file layer. It remembers
// a failed read of the file, whatever the demuxer makes of it.
class Input {
public:
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // The file opened as `format` (guessed when null); nothing when it does not open so, and then
    // `readFailed` tells whether a read of the file failed on the way.
    static std::unique_ptr<Input> open(const ModuleFiles& files, const std::string& path, const AVInputFormat* format,
                                       bool& readFailed) {
        readFailed = false;
        std::unique_ptr<Input> input(new Input(files));
        input->file_.reset(files.open(path.c_str()));
        if (!input->file_)
            return nullptr;
        auto* buffer = static_cast<std::uint8_t*>(av_malloc(kReadBufferSize));
        if (!buffer)
            return nullptr;
        input->io_.reset(
            avio_alloc_context(buffer, kReadBufferSize, 0, input.get(), &Input::readFile, nullptr, &Input::seekFile));
        if (!input->io_) {
            av_free(buffer);
            return nullptr;
        }
        AVFormatContext* context = avformat_alloc_context();
        if (!context)
            return nullptr;
        context->pb = input->io_.get();
        if (avformat_open_input(&context, path.c_str(), format, nullptr) < 0) { // frees the context
            readFailed = input->readFailed();
            return nullptr;
        }
        input->format_.reset(context);
        return input;
    }

    AVFormatContext& format() const { return *format_; }
    // True once a read of the file failed; every later read fails too.
    bool readFailed() const { return readError_ != 0; }

private:
    explicit Input(const ModuleFiles& files) : files_(files), file_(nullptr, FileCloser{&files}) {}

    static int readFile(void* opaque, std::uint8_t* buffer, int size) {
        Input& input = *static_cast<Input*>(opaque);
        if (input.readError_ != 0)
            return AVERROR(input.readError_);
        const std::int64_t count = input.files_.read(input.file_.get(), buffer, static_cast<std::size_t>(size));
        if (count < 0) {
            input.readError_ = static_cast<int>(-count);
            return AVERROR(input.readError_);
        }
        input.position_ += count;
        return count == 0 ? AVERROR_EOF : static_cast<int>(count);
    }

    static std::int64_t seekFile(void* opaque, std::int64_t offset, int whence) {
        Input& input = *static_cast<Input*>(opaque);
        const ModuleFiles& files = input.files_;
        whence &= ~AVSEEK_FORCE;
        if (whence == AVSEEK_SIZE)
            return files.size(input.file_.get());
        std::int64_t base = 0;
        if (whence == SEEK_CUR) {
            base = input.position_;
        } else if (whence == SEEK_END) {
            base = files.size(input.file_.get());
            if (base < 0)
                return base;
        } else if (whence != SEEK_SET) {
            return AVERROR(EINVAL);
        }
        if (offset < -base || offset > INT64_MAX - base)
            return AVERROR(EINVAL);
        const std::int64_t target = base + offset;
        if (const int result = files.seek(input.file_.get(), static_cast<std::uint64_t>(target)); result < 0)
            return result;
        input.position_ = target;
        return target;
    }

    const ModuleFiles& files_;
    // Declared in the order they are built: released the other way round.
    FilePtr file_;
    IoPtr io_;
    FormatPtr format_;
    std::int64_t position_ = 0; // of the file, where the next read starts
    int readError_ = 0;         // errno of the failed read
};

// Files named .mp3, .wav or .aac (the extractors' own) are opened as such: FFmpeg's guess needs
// a few MP3 frames and takes a sound of one to three frames (a click in a game) for something
// else. Other files, or a name that does not fit, are left to the guess. A failed read is not
// a misfit: it ends the attempt.
std::unique_ptr<Input> openInput(const ModuleFiles& files, const std::string& path, bool& readFailed) {
    if (const AVInputFormat* format = formatByExtension(path)) {
        if (auto input = Input::open(files, path, format, readFailed); input || readFailed)
            return input;
    }
    return Input::open(files, path, nullptr, readFailed);
}

// What reading the next packet came to.
enum class PacketRead { Packet, End, Failed };

// Reads the file's next packet. Only the end of the file ends the packets; a failed read of the
// file, or a demuxer that cannot go on, fails them.
PacketRead readPacket(Input& input, AVPacket& packet) {
    const int result = av_read_frame(&input.format(), &packet);
    if (input.readFailed() || (result < 0 && result != AVERROR_EOF)) {
        av_packet_unref(&packet);
        return PacketRead::Failed;
    }
    return result == AVERROR_EOF ? PacketRead::End : PacketRead::Packet;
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

// Counts the decoded samples per channel of the whole stream, without decoding; nothing when
// a read of the file fails.
std::optional<std::int64_t> countFrames(Input& input, int streamIndex) {
    const AVStream& stream = *input.format().streams[streamIndex];
    PacketPtr packet(av_packet_alloc());
    if (!packet)
        return 0;
    std::int64_t frames = 0;
    for (PacketRead read; (read = readPacket(input, *packet)) != PacketRead::End;) {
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

// A decoder error about the packet (damaged, or using a feature the decoder lacks) rather than
// about the decoder itself (out of memory, a bug): the packet is skipped, as players skip it.
bool isPacketDamage(int error) { return error != AVERROR(ENOMEM) && error != AVERROR_BUG && error != AVERROR_BUG2; }

// A decoder that keeps failing without being given anything new is broken, not fed damaged data.
constexpr int kMaxDecoderErrorsInARow = 16;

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

bool isEightBit(int format) { return format == AV_SAMPLE_FMT_U8 || format == AV_SAMPLE_FMT_U8P; }

} // namespace

struct FfmpegAudioSource::Stream {
    std::unique_ptr<Input> input;
    CodecPtr codec;
    ResamplerPtr resampler;
    PacketPtr packet{av_packet_alloc()};
    FramePtr frame{av_frame_alloc()};
    int streamIndex = -1;
    int channels = 0;
    int bytesPerSample = 2;
    // What every frame is converted to: the stream's layout and rate, packed 16-bit (or 8-bit).
    OwnedLayout outputLayout;
    int outputRate = 0;
    AVSampleFormat outputFormat = AV_SAMPLE_FMT_S16;
    // The frames the resampler is set up for.
    OwnedLayout resamplerLayout;
    int resamplerRate = 0;
    int resamplerFormat = AV_SAMPLE_FMT_NONE;
    bool demuxerDone = false;
    bool ended = false; // at the end of the stream, or failed
    bool failed = false;
    int decoderErrorsInARow = 0;
    // Converted, interleaved samples not delivered yet.
    std::vector<std::uint8_t> pending;
    std::size_t pendingStart = 0;

    std::size_t frameBytes() const { return static_cast<std::size_t>(channels * bytesPerSample); }
    std::size_t pendingFrames() const { return (pending.size() - pendingStart) / frameBytes(); }

    // Sets up the conversion of frames like `decoded` (their layout, rate and sample format) to the
    // output; a frame unlike the last gets a new one, after the old one has handed over the
    // samples it still holds.
    bool prepareResampler(const AVFrame& decoded) {
        if (resampler && resamplerRate == decoded.sample_rate && resamplerFormat == decoded.format &&
            resamplerLayout == decoded.ch_layout)
            return true;
        if (resampler && !drainResampler())
            return false;
        resampler.reset();
        SwrContext* context = nullptr;
        // Takes its layouts by non-const pointer in this FFmpeg version, but only reads them.
        auto* inputLayout = const_cast<AVChannelLayout*>(&decoded.ch_layout);
        const auto inputFormat = static_cast<AVSampleFormat>(decoded.format);
        if (swr_alloc_set_opts2(&context, &outputLayout.value, outputFormat, outputRate, inputLayout, inputFormat,
                                decoded.sample_rate, 0, nullptr) < 0)
            return false;
        resampler.reset(context);
        if (swr_init(context) < 0 || !resamplerLayout.assign(decoded.ch_layout)) {
            resampler.reset();
            return false;
        }
        resamplerRate = decoded.sample_rate;
        resamplerFormat = decoded.format;
        return true;
    }

    // Appends `count` converted samples per channel of `in`; no input takes out what the
    // resampler still holds.
    bool convert(const std::uint8_t* const* in, int count) {
        if (pendingStart > 0) {
            pending.erase(pending.begin(), pending.begin() + static_cast<long>(pendingStart));
            pendingStart = 0;
        }
        const int room = swr_get_out_samples(resampler.get(), count);
        if (room < 0)
            return false;
        if (room == 0)
            return true;
        const std::size_t before = pending.size();
        pending.resize(before + static_cast<std::size_t>(room) * frameBytes());
        std::uint8_t* out = pending.data() + before;
        // Takes its input by pointer to non-const pointers, but only reads it.
        const int converted = swr_convert(resampler.get(), &out, room, const_cast<const std::uint8_t**>(in), count);
        pending.resize(before + static_cast<std::size_t>(std::max(converted, 0)) * frameBytes());
        return converted >= 0;
    }

    bool drainResampler() { return !resampler || convert(nullptr, 0); }

    bool append(const AVFrame& decoded) {
        return prepareResampler(decoded) && convert(decoded.extended_data, decoded.nb_samples);
    }

    void finish(bool failure) {
        ended = true;
        failed = failure || !drainResampler();
    }

    // Decodes until at least `wanted` frames are pending or the stream has ended or failed.
    void fill(std::size_t wanted) {
        while (pendingFrames() < wanted && !ended) {
            const int received = avcodec_receive_frame(codec.get(), frame.get());
            if (received == 0) {
                decoderErrorsInARow = 0;
                const bool appended = append(*frame);
                av_frame_unref(frame.get());
                if (!appended)
                    finish(true);
                continue;
            }
            if (received == AVERROR_EOF || (received == AVERROR(EAGAIN) && demuxerDone)) {
                finish(false); // drained, or asking for input after the end of the file
                continue;
            }
            if (received != AVERROR(EAGAIN)) {
                if (!isPacketDamage(received) || ++decoderErrorsInARow > kMaxDecoderErrorsInARow)
                    finish(true);
                continue;
            }
            decoderErrorsInARow = 0;
            switch (readPacket(*input, *packet)) {
            case PacketRead::Failed:
                finish(true);
                break;
            case PacketRead::End:
                demuxerDone = true;
                avcodec_send_packet(codec.get(), nullptr); // drains; refused only when draining already
                break;
            case PacketRead::Packet:
                if (packet->stream_index == streamIndex) {
                    const int sent = avcodec_send_packet(codec.get(), packet.get());
                    if (sent < 0 && !isPacketDamage(sent))
                        finish(true);
                }
                av_packet_unref(packet.get());
                break;
            }
        }
    }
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

    // First pass: find the audio stream, its parameters and its exact decoded length.
    std::unique_ptr<Input> probe = openInput(files_, path, readFailed);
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

    // Second pass: decode from the start.
    auto stream = std::make_unique<Stream>();
    stream->input = openInput(files_, path, readFailed);
    const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
    if (!stream->input || !decoder || !stream->packet || !stream->frame ||
        streamIndex >= static_cast<int>(stream->input->format().nb_streams))
        return fail();
    stream->codec.reset(avcodec_alloc_context3(decoder));
    if (!stream->codec || avcodec_parameters_to_context(stream->codec.get(), parameters.get()) < 0 ||
        avcodec_open2(stream->codec.get(), decoder, nullptr) < 0 || !stream->outputLayout.assign(parameters->ch_layout))
        return fail();
    stream->streamIndex = streamIndex;
    stream->channels = channels;
    stream->outputRate = parameters->sample_rate;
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
    failed_ = s.failed;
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
