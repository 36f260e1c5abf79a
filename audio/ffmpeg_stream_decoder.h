// A StreamDecoder over FFmpeg: the MP3 demuxer (or, for bytes that are not MP3, FFmpeg's guess)
// reading a ByteInput, the stream's decoder, 16-bit samples of the stream's layout and rate.
#pragma once

#include "audio/byte_input.h"
#include "audio/stream_decoder.h"

#include <memory>

namespace tovarel {

class DemuxedStream;

class FfmpegStreamDecoder final : public StreamDecoder {
public:
    // Decodes `input` (which must outlive the decoder); null when it holds no audio FFmpeg can
    // read, and then `readFailed` tells whether reading the input failed on the way.
    static std::unique_ptr<FfmpegStreamDecoder> open(ByteInput& input, bool& readFailed);
    ~FfmpegStreamDecoder() override;

    bool decode(std::vector<std::int16_t>& samples) override;
    int sampleRate() const override;
    int channels() const override;
    bool failed() const override;

private:
    FfmpegStreamDecoder() = default;
    std::unique_ptr<DemuxedStream> stream_;
};

} // namespace tovarel
