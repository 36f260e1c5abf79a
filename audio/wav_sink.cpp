// Writing decoded sound into a WAV file: the 44-byte header, the samples, the sizes at the end.
#include "audio/wav_sink.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tovarel {
namespace {

static_assert(std::endian::native == std::endian::little, "16-bit samples are written in host byte order");

constexpr std::uint16_t kPcmFormatTag = 1;
constexpr std::uint32_t kFormatChunkSize = 16;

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
    put32(h + kWavRiffSizeOffset, dataSize + static_cast<std::uint32_t>(kWavHeaderSize - 8));
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, kFormatChunkSize);
    put16(h + 20, kPcmFormatTag);
    put16(h + 22, channels);
    put32(h + 24, sampleRate);
    put32(h + 28, static_cast<std::uint32_t>(std::uint64_t{channels} * bitsPerSample * sampleRate / 8));
    put16(h + 32, static_cast<std::uint16_t>(channels * bitsPerSample / 8));
    put16(h + 34, bitsPerSample);
    std::memcpy(h + 36, "data", 4);
    put32(h + kWavDataSizeOffset, dataSize);
    return header;
}

bool WavSink::begin(const PcmFormat& format) {
    format_ = format;
    begun_ = true;
    const auto header = wavHeader(format.channels == 2, format.bitsPerSample, format.sampleRate);
    return file_.write(header.data(), header.size());
}

bool WavSink::write(const std::uint8_t* data, std::size_t frames) {
    frames_ += frames;
    return file_.write(data, frames * format_.frameBytes());
}

bool WavSink::finish(const PcmFormat& unheard) {
    if (!begun_ && !begin(unheard))
        return false;
    if (!file_.isOpen())
        return false;
    // The sizes: file size - 8 at offset 4, file size - 44 at offset 40.
    const auto size = file_.size();
    bool ok = size.has_value() && *size >= kWavHeaderSize;
    if (ok) {
        ok = patch32(file_, kWavRiffSizeOffset, clampedSize(*size - 8)) &&
             patch32(file_, kWavDataSizeOffset, clampedSize(*size - kWavHeaderSize));
    }
    return file_.close() && ok;
}

void WavSink::describe(SoundElement& element) const { describePcm(element, format_, frames_); }

} // namespace tovarel
