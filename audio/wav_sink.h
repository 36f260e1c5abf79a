// Writing decoded sound into a WAV file: the 44-byte header for the sound's form, its samples as
// they come, the sizes filled in at the end.
#pragma once

#include "audio/file_sink.h"
#include "platform/file.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace tovarel {

inline constexpr std::size_t kWavHeaderSize = 44;
inline constexpr std::size_t kWavRiffSizeOffset = 4;
inline constexpr std::size_t kWavDataSizeOffset = 40;

// The header of a PCM WAV file holding `dataSize` sample bytes.
std::array<std::uint8_t, kWavHeaderSize> wavHeader(bool stereo, std::uint16_t bitsPerSample, std::uint32_t sampleRate,
                                                   std::uint32_t dataSize = 0);

class WavSink final : public FileSink {
public:
    // Writes into `file`, an open file just created (which must outlive this).
    explicit WavSink(platform::File& file) : file_(file) {}

    bool begin(const PcmFormat& format) override;
    bool write(const std::uint8_t* data, std::size_t frames) override;
    std::uint64_t frames() const override { return frames_; }

    // Fills in the sizes (sizes above what 32 bits hold are stored as the largest value) and
    // closes the file; a file that took no samples gets the header of `unheard`. False when this
    // or any earlier write failed (a full disk): the file is then incomplete.
    bool finish(const PcmFormat& unheard) override;
    bool writeFailed() const override { return file_.writeFailed(); }
    void describe(SoundElement& element) const override;
    // The loop goes into a "smpl" chunk after the samples, as samplers and game engines read it.
    void keepLoop(const PlayedLoop& loop, std::uint64_t offset) override;
    const PcmFormat& format() const { return format_; }
    bool begun() const { return begun_; }

private:
    platform::File& file_;
    PcmFormat format_;
    std::uint64_t frames_ = 0;
    bool begun_ = false;
    bool appendLoop(std::uint64_t dataSize);

    std::optional<PlayedLoop> loop_;
    std::uint64_t loopOffset_ = 0;
};

} // namespace tovarel
