// WAV files: the 44-byte header, the finishing rule, and a writer of 16-bit left/right buffers.
#include "audio/wav_writer.h"

#include "platform/file_system.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tovarel {
namespace {

// Samples are written as their bytes in memory, which match WAV's little-endian order only on such
// a host.
static_assert(std::endian::native == std::endian::little, "16-bit samples are written in host byte order");

constexpr std::uint16_t kPcmFormatTag = 1;
constexpr std::uint32_t kFormatChunkSize = 16;

// Both writers store the low byte first, as WAV's fields are little-endian.
void put16(std::uint8_t* at, std::uint16_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

void put32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Sizes above what 32 bits hold are stored as the largest value, as other tools do.
std::uint32_t clampedSize(std::uint64_t size) { return static_cast<std::uint32_t>(std::min<std::uint64_t>(size, UINT32_MAX)); }

// Seeks back to `offset` to overwrite one field after the samples are written.
bool patch32(platform::File& file, std::uint64_t offset, std::uint32_t value) {
    std::uint8_t bytes[4];
    put32(bytes, value);
    return file.seek(offset) && file.write(bytes, sizeof bytes);
}

} // namespace

std::array<std::uint8_t, kWavHeaderSize> wavHeader(bool stereo, std::uint16_t bitsPerSample, std::uint32_t sampleRate,
                                                   std::uint32_t dataSize) {
    const std::uint16_t channels = stereo ? 2 : 1;
    std::array<std::uint8_t, kWavHeaderSize> header{};
    std::uint8_t* h = header.data();
    std::memcpy(h, "RIFF", 4);
    // The RIFF size counts what follows its first 8 bytes: the samples plus 36 header bytes.
    put32(h + kWavRiffSizeOffset, dataSize + static_cast<std::uint32_t>(kWavHeaderSize - 8));
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, kFormatChunkSize);
    put16(h + 20, kPcmFormatTag);
    put16(h + 22, channels);
    put32(h + 24, sampleRate);
    // Widened to 64 bits before multiplying; e.g. stereo 16-bit at 44100 Hz gives 176400 bytes per
    // second and a block of 4 bytes.
    put32(h + 28, static_cast<std::uint32_t>(std::uint64_t{channels} * bitsPerSample * sampleRate / 8));
    put16(h + 32, static_cast<std::uint16_t>(channels * bitsPerSample / 8));
    put16(h + 34, bitsPerSample);
    std::memcpy(h + 36, "data", 4);
    put32(h + kWavDataSizeOffset, dataSize);
    return header;
}

bool writeWavHeaderInto(platform::File& file, bool stereo, std::uint16_t bitsPerSample, std::uint32_t sampleRate) {
    const auto header = wavHeader(stereo, bitsPerSample, sampleRate);
    // A failing flush counts as a failed header, so writeWavHeader removes the file.
    return file.write(header.data(), header.size()) && file.flush();
}

bool writeWavHeader(platform::File& file, const std::string& path, bool stereo, std::uint16_t bitsPerSample,
                    std::uint32_t sampleRate) {
    file = platform::File::createNew(path);
    if (!file)
        return false;
    if (!writeWavHeaderInto(file, stereo, bitsPerSample, sampleRate)) {
        file.close();
        platform::removeFile(path);
        return false;
    }
    return true;
}

// Sizes come from the file's actual size: a 1044-byte file stores 1036 at offset 4 and 1000 at
// offset 40. A file shorter than the header is not patched but still closed, and false is
// returned.
bool finishWavFile(platform::File& file) {
    if (!file.isOpen())
        return false;
    const auto size = file.size();
    bool ok = size.has_value() && *size >= kWavHeaderSize;
    if (ok) {
        ok = patch32(file, kWavRiffSizeOffset, clampedSize(*size - 8)) &&
             patch32(file, kWavDataSizeOffset, clampedSize(*size - kWavHeaderSize));
    }
    // The file is closed even when patching failed.
    return file.close() && ok;
}

// A writer left open is finished here, its result lost.
WavWriter::~WavWriter() { close(); }

bool WavWriter::open(const std::string& path, bool stereo, std::uint16_t bitsPerSample, std::uint32_t sampleRate) {
    // A file still open is finished before the next is created.
    close();
    stereo_ = stereo;
    return writeWavHeader(file_, path, stereo, bitsPerSample, sampleRate);
}

bool WavWriter::write(const std::int16_t* left, const std::int16_t* right, std::size_t count) {
    if (!file_.isOpen())
        return false;
    if (!stereo_)
        return file_.write(left, count * sizeof(std::int16_t));
    // Left and right alternate frame by frame in a buffer kept between calls.
    interleaved_.resize(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        interleaved_[2 * i] = left[i];
        interleaved_[2 * i + 1] = right[i];
    }
    return file_.write(interleaved_.data(), interleaved_.size() * sizeof(std::int16_t));
}

// Not open counts as success, so closing twice, or after a failed open, is harmless.
bool WavWriter::close() {
    if (!file_.isOpen())
        return true;
    return finishWavFile(file_);
}

} // namespace tovarel
