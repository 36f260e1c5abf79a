// Encoding decoded sound into a FLAC file through FFmpeg's encoder: lossless, about half the size
// of WAV, its length in its header. 8-bit sound is widened to 16 bits on the way, as (x - 128) x 256.
#pragma once

#include "audio/encoded_output.h"
#include "audio/file_output.h"
#include "audio/file_sink.h"
#include "platform/file.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tovarel {

class FlacSink final : public FileSink {
public:
    // Encodes into `file`, an open file just created (which must outlive this).
    explicit FlacSink(platform::File& file) : file_(file), output_(file) {}

    bool begin(const PcmFormat& format) override;
    bool write(const std::uint8_t* data, std::size_t frames) override;
    std::uint64_t frames() const override { return frames_; }

    // Completes the file and closes it; a sound that gave no samples gets the form `unheard`.
    // False when the encoder or a write failed.
    bool finish(const PcmFormat& unheard) override;
    // Why begin failed: the library, whose encoder this is, could not be started.
    bool libraryMissing() const override { return libraryMissing_; }
    bool writeFailed() const override { return file_.writeFailed(); }
    void describe(SoundElement& element) const override;
    // What the file holds: the sound's rate and channels in 16-bit samples.
    const PcmFormat& format() const { return format_; }

private:
    platform::File& file_;
    FileOutput output_;
    std::unique_ptr<SampleEncoder> encoder_;
    PcmFormat format_;
    std::vector<std::int16_t> widened_; // 8-bit sound as 16-bit samples
    std::uint16_t sourceBits_ = 16;
    std::uint64_t frames_ = 0;
    bool libraryMissing_ = false;
};

} // namespace tovarel
