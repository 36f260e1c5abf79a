// WAV files: the 44-byte header every produced WAV file has, the finishing rule, and a writer of
// 16-bit left/right buffers.
#pragma once

#include "platform/file.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tovarel {

inline constexpr std::size_t kWavHeaderSize = 44;
inline constexpr std::size_t kWavRiffSizeOffset = 4;
inline constexpr std::size_t kWavDataSizeOffset = 40;

// The header of a PCM WAV file holding `dataSize` sample bytes.
std::array<std::uint8_t, kWavHeaderSize> wavHeader(bool stereo, std::uint16_t bitsPerSample, std::uint32_t sampleRate,
                                                   std::uint32_t dataSize = 0);

// Creates the new file `path` (an existing file of that name is never replaced) and writes the
// header; the sizes in it are set when the file is finished. On failure nothing is left on disk
// and `file` is closed.
bool writeWavHeader(platform::File& file, const std::string& path, bool stereo, std::uint16_t bitsPerSample,
                    std::uint32_t sampleRate);

// Writes the header at the start of a file just created; false when the write failed.
bool writeWavHeaderInto(platform::File& file, bool stereo, std::uint16_t bitsPerSample, std::uint32_t sampleRate);

// Finishes a WAV file: writes out what is buffered, stores file size - 8 at offset 4 and file
// size - 44 at offset 40, closes it. False when this or any earlier write to the file failed
// (a full disk): the file is then incomplete and the caller removes it.
bool finishWavFile(platform::File& file);

// Writes 16-bit samples given as separate left and right buffers, interleaving them for stereo.
class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    bool open(const std::string& path, bool stereo, std::uint16_t bitsPerSample, std::uint32_t sampleRate);
    // Appends `count` samples per channel (`right` is read only for stereo); false on a write error.
    bool write(const std::int16_t* left, const std::int16_t* right, std::size_t count);
    // Finishes the file; false when any write failed. Closing a writer that is not open does nothing.
    bool close();
    bool isOpen() const { return file_.isOpen(); }
    // errno of the failed open or write.
    int error() const { return file_.error(); }

private:
    platform::File file_;
    bool stereo_ = false;
    std::vector<std::int16_t> interleaved_; // reused from block to block
};

} // namespace tovarel
