// A PacketDecoder over an FFmpeg decoder: packets of G.711, Speex or AAC in, 16-bit samples out.
#pragma once

#include "audio/ffmpeg_frame_converter.h"
#include "audio/ffmpeg_handles.h"
#include "audio/packet_decoder.h"

#include <algorithm>
#include <memory>

namespace tovarel {

class FfmpegPacketDecoder final : public PacketDecoder {
public:
    // A decoder of `codec`, for mono or stereo sound at `sampleRate` (0 for both when the packets
    // tell, as ADTS-framed AAC does); null when FFmpeg has no such decoder or it does not open. For
    // Speex libspeex is taken where it exists: FFmpeg's own Speex decoder takes only the first
    // frame of a packet, and Flash puts two or more in one.
    static std::unique_ptr<FfmpegPacketDecoder> open(AVCodecID codec, int sampleRate, int channels);

    bool decode(const std::uint8_t* data, std::size_t size, std::vector<std::int16_t>& samples) override;
    bool finish(std::vector<std::int16_t>& samples) override;
    int sampleRate() const override { return converter_.rate(); }
    int channels() const override { return std::min(converter_.channels(), 2); }

private:
    FfmpegPacketDecoder() = default;
    // Sends `packet` (null: the end) and appends every frame the decoder then gives.
    bool send(const AVPacket* packet, std::vector<std::int16_t>& samples);
    bool append(const AVFrame& frame, std::vector<std::int16_t>& samples);
    // Appends the converted samples, the first two channels of each frame.
    bool takeConverted(std::vector<std::int16_t>& samples);

    CodecPtr codec_;
    PacketPtr packet_;
    FramePtr frame_;
    // Every frame in the form of the first: its layout and rate, packed 16-bit.
    FrameConverter converter_;
    std::vector<std::uint8_t> converted_;
};

} // namespace tovarel
