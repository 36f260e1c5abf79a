// Coded packets into their container through FFmpeg's muxers.
#include "audio/ffmpeg_packet_muxer.h"

#include <climits>
#include <cstring>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
}

namespace tovarel {
namespace {

// Each row pairs a codec a stream can be muxed as with FFmpeg's codec id, its muxer name, and its
// coded frame size.
struct Container {
    MuxedCodec codec;
    AVCodecID codecId;
    const char* muxer;
    int frameSize; // sample frames of one coded frame
};

// The frame size becomes the stream's frame_size. For example, at 44100 Hz one 1024-frame AAC
// packet lasts about 23 ms.
constexpr Container kContainers[] = {
    {MuxedCodec::Aac, AV_CODEC_ID_AAC, "ipod", 1024},
    {MuxedCodec::Speex, AV_CODEC_ID_SPEEX, "spx", 320},
};

} // namespace

std::unique_ptr<FfmpegPacketMuxer> FfmpegPacketMuxer::open(ByteOutput& bytes, const MuxedStream& described) {
    const Container* container = nullptr;
    // An unknown codec leaves container null.
    for (const Container& candidate : kContainers) {
        if (candidate.codec == described.codec)
            container = &candidate;
    }
    // Channels must be 1 to 8. configSize is capped so that it plus FFmpeg's padding still fits
    // the int extradata_size.
    if (!container || described.sampleRate <= 0 || described.channels < 1 || described.channels > 8 ||
        described.configSize > INT_MAX / 2)
        return nullptr;
    std::unique_ptr<FfmpegPacketMuxer> muxer(new FfmpegPacketMuxer);
    muxer->output_ = Output::open(bytes, container->muxer);
    muxer->packet_.reset(av_packet_alloc());
    // Output::open gives null when FFmpeg has no muxer of that name.
    if (!muxer->output_ || !muxer->packet_)
        return nullptr;
    AVStream* stream = avformat_new_stream(&muxer->output_->format(), nullptr);
    if (!stream)
        return nullptr;
    AVCodecParameters& parameters = *stream->codecpar;
    parameters.codec_type = AVMEDIA_TYPE_AUDIO;
    parameters.codec_id = container->codecId;
    parameters.sample_rate = described.sampleRate;
    parameters.frame_size = container->frameSize;
    av_channel_layout_default(&parameters.ch_layout, described.channels);
    // The codec configuration is copied into zeroed, padded extradata. The stream's codecpar then
    // holds it, and it is freed with the format context.
    if (described.configSize > 0) {
        parameters.extradata = static_cast<std::uint8_t*>(av_mallocz(described.configSize + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!parameters.extradata)
            return nullptr;
        std::memcpy(parameters.extradata, described.config, described.configSize);
        parameters.extradata_size = static_cast<int>(described.configSize);
    }
    // The time base is one tick per sample frame. writePacket rescales from timeBase_ to whatever
    // time base the muxer sets in writeHeader.
    muxer->timeBase_ = AVRational{1, described.sampleRate};
    stream->time_base = muxer->timeBase_;
    if (!muxer->output_->writeHeader())
        return nullptr;
    return muxer;
}

bool FfmpegPacketMuxer::write(const std::uint8_t* data, std::size_t size, std::uint32_t samples) {
    // An empty packet is ignored and does not advance position_.
    if (size == 0)
        return true;
    if (size > static_cast<std::size_t>(INT_MAX - AV_INPUT_BUFFER_PADDING_SIZE))
        return false;
    AVPacket& packet = *packet_;
    av_packet_unref(&packet);
    if (av_new_packet(&packet, static_cast<int>(size)) < 0)
        return false;
    std::memcpy(packet.data, data, size);
    // Each packet starts where the previous one ended: after two packets of 1024 frames, the third
    // gets pts and dts 2048 and duration `samples`.
    packet.pts = packet.dts = position_;
    packet.duration = samples;
    packet.stream_index = 0;
    packet.flags |= AV_PKT_FLAG_KEY;
    // position_ advances before the write result is known. A failure is kept by Output, so every
    // later write fails as well.
    position_ += samples;
    const bool written = output_->writePacket(packet, timeBase_);
    // The data is released at once, and the packet struct is reused by the next write.
    av_packet_unref(&packet);
    return written;
}

// Returns false when the header was never written or any byte failed to go out.
bool FfmpegPacketMuxer::finish() { return output_->finish(); }

} // namespace tovarel
