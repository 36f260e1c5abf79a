// A sound brought to the soundtrack's form as it is decoded: 44.1 kHz, 16-bit stereo, in a file of
// its own that the mixer reads as often as the sound plays.
#pragma once

#include "audio/pcm_sink.h"
#include "audio/rate_converter.h"
#include "audio/soundtrack_mixer.h"
#include "platform/file.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tovarel {

class PreparedSink final : public PcmSink {
public:
    // Writes into `file` (open and empty; it must outlive this) at `path`, leaving out the sound's
    // first `skipFrames` frames (counted at its own rate: an MP3 sound's encoder delay).
    PreparedSink(platform::File& file, std::string path, std::uint64_t skipFrames)
        : file_(file), skip_(skipFrames), prepared_{std::move(path), 0} {}

    bool begin(const PcmFormat& format) override;
    bool write(const std::uint8_t* data, std::size_t frames) override;
    std::uint64_t frames() const override { return received_; }

    // Hands over what the rate conversion still holds and closes the file; false when a write
    // failed.
    bool finish();
    // True when begin failed for want of a rate converter (the decoding library makes them).
    bool converterMissing() const { return converterMissing_; }
    const PreparedSound& prepared() const { return prepared_; }

private:
    bool put();

    platform::File& file_;
    std::uint64_t skip_;
    PcmFormat format_;
    std::unique_ptr<RateConverter> converter_;
    std::vector<std::int16_t> converted_;
    std::uint64_t received_ = 0;
    PreparedSound prepared_;
    bool converterMissing_ = false;
};

} // namespace tovarel
