// Encoding decoded sound into an MP3 file: LAME at a bitrate and rate chosen from the sound's
// rate, joint stereo or mono, bare frames; 8-bit sound widened to 16 bits on the way.
#pragma once

#include "audio/mp3_encoder_sink.h"
#include "audio/file_sink.h"
#include "audio/rate_converter.h"
#include "core/mp3_frame_counter.h"
#include "platform/file.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tovarel {

// MP3 parameters for a source rate: output rate, bitrate and LAME channel mode (1 joint stereo,
// 3 mono).
struct Mp3Settings {
    int outputRate;
    int kbps;
    int mode;
    bool operator==(const Mp3Settings&) const = default;
};
Mp3Settings mp3SettingsFor(int sourceRate, int channels);

class Mp3Encoding final : public FileSink {
public:
    // Encodes into `file`, an open file just created (which must outlive this). With `gapless`,
    // LAME's Info frame leads the file and says where the samples start and end.
    explicit Mp3Encoding(platform::File& file, bool gapless = false) : file_(file), gapless_(gapless) {}

    bool begin(const PcmFormat& format) override;
    bool write(const std::uint8_t* data, std::size_t frames) override;
    std::uint64_t frames() const override { return received_; }

    // Flushes the encoder's last frames and closes the file; false when a write failed. A sound
    // that gave no samples is no MP3 file: `unheard` is not used.
    bool finish(const PcmFormat& unheard) override;
    // Why begin failed: the decoding library, which widens 8-bit sound, could not be started.
    bool libraryMissing() const override { return libraryMissing_; }
    bool writeFailed() const override { return file_.writeFailed(); }
    void describe(SoundElement& element) const override;
    // What the file holds: the encoder's rate, the channels, every sample of its frames (without
    // the Info frame, and less its delay and padding where it states them).
    std::uint32_t sampleRate() const { return static_cast<std::uint32_t>(outputRate_); }
    std::uint16_t channels() const { return channels_; }
    std::uint64_t encodedSamples() const;

private:
    bool encode(const std::int16_t* samples, std::size_t frames);
    bool encodeWidened(std::size_t frames);

    platform::File& file_;
    Mp3EncoderSink encoder_;
    std::unique_ptr<RateConverter> widener_; // 8-bit sound to 16-bit
    std::vector<std::int16_t> widened_;
    Mp3FrameCounter encoded_;
    std::uint64_t received_ = 0;
    int outputRate_ = 0;
    std::uint16_t channels_ = 0;
    bool libraryMissing_ = false;
    bool gapless_ = false;
};

} // namespace tovarel
