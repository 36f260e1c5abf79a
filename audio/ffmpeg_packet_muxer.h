// A PacketMuxer over FFmpeg: coded packets put unchanged into their standard container, AAC
// into MP4 (FFmpeg's "ipod" muxer, which writes .m4a) and Speex into Ogg. Part of the FFmpeg
// module.
#pragma once

#include "audio/encoded_output.h"
#include "audio/ffmpeg_handles.h"
#include "audio/ffmpeg_output.h"

#include <memory>

namespace tovarel {

class FfmpegPacketMuxer final : public PacketMuxer {
public:
    // Null when FFmpeg has no muxer for the codec, or refuses the stream.
    static std::unique_ptr<FfmpegPacketMuxer> open(ByteOutput& bytes, const MuxedStream& stream);

    bool write(const std::uint8_t* data, std::size_t size, std::uint32_t samples) override;
    bool finish() override;

private:
    FfmpegPacketMuxer() = default;

    std::unique_ptr<Output> output_;
    PacketPtr packet_;
    AVRational timeBase_{1, 1};
    std::int64_t position_ = 0; // sample frames written
};

} // namespace tovarel
