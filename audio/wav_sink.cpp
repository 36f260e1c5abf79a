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
constexpr std::size_t kSamplerChunkSize = 8 + 36 + 24; // header, the sampler's fields, one loop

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

void WavSink::keepLoop(const PlayedLoop& loop, std::uint64_t offset) {
    loop_ = loop;
    loopOffset_ = offset;
}

bool WavSink::appendLoop(std::uint64_t dataSize) {
    const auto frames = loop_ ? loopFrames(*loop_, format_.sampleRate, loopOffset_, frames_) : std::nullopt;
    if (!frames || frames->last > UINT32_MAX || format_.sampleRate == 0)
        return true;
    // A chunk starts at an even offset; then the sampler chunk with its one loop (forward, played
    // the movie's number of times), the sample period in nanoseconds and MIDI note 60.
    std::array<std::uint8_t, 1 + kSamplerChunkSize> chunk{};
    std::uint8_t* at = chunk.data() + (dataSize % 2);
    std::memcpy(at, "smpl", 4);
    const std::uint32_t fields[] = {kSamplerChunkSize - 8, 0, 0, 1'000'000'000u / format_.sampleRate, 60, 0, 0, 0, 1, 0,
                                    0, 0, static_cast<std::uint32_t>(frames->first), static_cast<std::uint32_t>(frames->last), 0,
                                    frames->count};
    for (std::size_t i = 0; i < std::size(fields); ++i)
        put32(at + 4 + 4 * i, fields[i]);
    return file_.write(chunk.data(), dataSize % 2 + kSamplerChunkSize);
}

bool WavSink::finish(const PcmFormat& unheard) {
    if (!begun_ && !begin(unheard))
        return false;
    if (!file_.isOpen())
        return false;
    // The sizes: the samples' bytes at offset 40, what follows the first 8 bytes at offset 4.
    const auto samplesEnd = file_.size();
    bool ok = samplesEnd.has_value() && *samplesEnd >= kWavHeaderSize && appendLoop(*samplesEnd - kWavHeaderSize);
    const auto size = ok ? file_.size() : std::nullopt;
    if (size) {
        ok = patch32(file_, kWavRiffSizeOffset, clampedSize(*size - 8)) &&
             patch32(file_, kWavDataSizeOffset, clampedSize(*samplesEnd - kWavHeaderSize));
    }
    return file_.close() && ok && size.has_value();
}

void WavSink::describe(SoundElement& element) const { describePcm(element, format_, frames_); }

} // namespace tovarel
