// FFmpeg's muxer writing into the engine's bytes: an output context whose I/O goes through a
// ByteOutput, seekable so that muxers can fill in lengths and indexes at the end. Part of the
// FFmpeg module.
#pragma once

#include "audio/encoded_output.h"

#include <cstdint>
#include <memory>

extern "C" {
#include <libavformat/avformat.h>
}

namespace tovarel {

class Output {
public:
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    ~Output();

    // A muxer of the format FFmpeg calls `formatName` ("flac", "ipod", "spx") writing to `bytes`
    // (which must outlive it); null when FFmpeg has no such muxer.
    static std::unique_ptr<Output> open(ByteOutput& bytes, const char* formatName);

    AVFormatContext& format() const { return *format_; }
    // Writes the header once the streams are set up.
    bool writeHeader();
    // One packet, its times in `timeBase`.
    bool writePacket(AVPacket& packet, AVRational timeBase);
    // The trailer, and every byte out.
    bool finish();

private:
    explicit Output(ByteOutput& bytes) : bytes_(bytes) {}
    static int writeBytes(void* opaque, std::uint8_t* buffer, int size);
    static std::int64_t seekBytes(void* opaque, std::int64_t offset, int whence);

    ByteOutput& bytes_;
    AVIOContext* io_ = nullptr;
    AVFormatContext* format_ = nullptr;
    std::int64_t position_ = 0; // where the next write goes
    std::int64_t size_ = 0;     // the bytes written so far, the end of the output
    int writeError_ = 0;        // errno of the failed write: the output is then incomplete
    bool headerWritten_ = false;
};

} // namespace tovarel
