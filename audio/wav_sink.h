// Writing decoded sound into a WAV file: the 44-byte header for the sound's form, its samples as
// they come, the sizes filled in at the end.
#pragma once

#include "audio/pcm_sink.h"
#include "platform/file.h"

namespace tovarel {

class WavSink final : public PcmSink {
public:
    // Writes into `file`, an open file just created (which must outlive this).
    explicit WavSink(platform::File& file) : file_(file) {}

    bool begin(const PcmFormat& format) override;
    bool write(const std::uint8_t* data, std::size_t frames) override;
    std::uint64_t frames() const override { return frames_; }

    // Fills in the sizes and closes the file; a file that took no samples gets the header of
    // `unheard`. False when a write failed: the file is then incomplete.
    bool finish(const PcmFormat& unheard);
    const PcmFormat& format() const { return format_; }
    bool begun() const { return begun_; }

private:
    platform::File& file_;
    PcmFormat format_;
    std::uint64_t frames_ = 0;
    bool begun_ = false;
};

} // namespace tovarel
