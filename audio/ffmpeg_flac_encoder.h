// A SampleEncoder over FFmpeg: 16-bit samples encoded to FLAC by FFmpeg's encoder and written by
// its FLAC muxer, which completes the stream's header (length, MD5) at the end. Part of the
// FFmpeg module.
#pragma once

#include "audio/encoded_output.h"
#include "audio/ffmpeg_handles.h"
#include "audio/ffmpeg_output.h"

#include <memory>
#include <vector>

namespace tovarel {

class FfmpegFlacEncoder final : public SampleEncoder {
public:
    // Null when FFmpeg has no FLAC encoder or muxer, or refuses the rate or channels.
    static std::unique_ptr<FfmpegFlacEncoder> open(ByteOutput& bytes, int sampleRate, int channels);

    bool write(const std::int16_t* samples, std::size_t frames) override;
    bool finish() override;

private:
    FfmpegFlacEncoder() = default;
    bool encodeHeld(std::size_t frames);
    bool send(const AVFrame* frame);

    std::unique_ptr<Output> output_;
    CodecPtr codec_;
    PacketPtr packet_;
    FramePtr frame_;
    std::vector<std::int16_t> held_; // samples of a frame not yet full
    std::int64_t position_ = 0;      // sample frames sent to the encoder
    int channels_ = 0;
};

} // namespace tovarel
