// Decoding a stream of bytes through FFmpeg's demuxer.
#include "audio/ffmpeg_stream_decoder.h"

#include "audio/ffmpeg_demuxed_stream.h"

#include <algorithm>
#include <cstring>

namespace tovarel {
namespace {

// Decoded at a time: a few MP3 frames.
constexpr std::size_t kPieceFrames = 4608;

} // namespace

std::unique_ptr<FfmpegStreamDecoder> FfmpegStreamDecoder::open(ByteInput& input, bool& readFailed) {
    // The bytes are MP3 frames by their source's word; FFmpeg's guess takes over when they do not
    // open as such (a movie may hold anything under the MP3 code).
    std::unique_ptr<Input> demuxer = Input::openAs(input, "sound.mp3", av_find_input_format("mp3"), readFailed);
    if (!demuxer)
        return nullptr;
    if (avformat_find_stream_info(&demuxer->format(), nullptr) < 0) {
        readFailed = demuxer->readFailed();
        return nullptr;
    }
    const int index = av_find_best_stream(&demuxer->format(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0)
        return nullptr;
    const AVCodecParameters& parameters = *demuxer->format().streams[index]->codecpar;
    if (parameters.ch_layout.nb_channels <= 0 || parameters.sample_rate <= 0)
        return nullptr;
    std::unique_ptr<FfmpegStreamDecoder> decoder(new FfmpegStreamDecoder);
    decoder->stream_ = DemuxedStream::open(std::move(demuxer), index, parameters, AV_SAMPLE_FMT_S16);
    if (!decoder->stream_)
        return nullptr;
    return decoder;
}

FfmpegStreamDecoder::~FfmpegStreamDecoder() = default;

bool FfmpegStreamDecoder::decode(std::vector<std::int16_t>& samples) {
    DemuxedStream& stream = *stream_;
    stream.fill(kPieceFrames);
    const std::size_t frames = stream.pendingFrames();
    if (frames == 0)
        return false;
    const std::size_t start = samples.size();
    const auto channels = static_cast<std::size_t>(stream.channels());
    samples.resize(start + frames * channels);
    std::memcpy(samples.data() + start, stream.pending(), frames * stream.frameBytes());
    stream.take(frames);
    keepFirstTwoChannels(samples, start, stream.channels());
    return true;
}

int FfmpegStreamDecoder::sampleRate() const { return stream_->rate(); }

int FfmpegStreamDecoder::channels() const { return std::min(stream_->channels(), 2); }

bool FfmpegStreamDecoder::failed() const { return stream_->failed(); }

} // namespace tovarel
