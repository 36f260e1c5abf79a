// Where decoded sound goes: a WAV file, the MP3 encoder, a soundtrack's prepared sound. Decoders
// push their samples in as they come; the sink knows what it received.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tovarel {

struct PcmFormat {
    std::uint32_t sampleRate = 0;
    std::uint16_t bitsPerSample = 16; // 8: unsigned; 16: signed, little-endian
    std::uint16_t channels = 1;       // 1 or 2

    std::size_t frameBytes() const { return std::size_t{channels} * (bitsPerSample / 8u); }
    bool operator==(const PcmFormat&) const = default;
};

class PcmSink {
public:
    virtual ~PcmSink() = default;
    // The form of the samples that follow; called once, before the first samples. False when the
    // sink cannot take them.
    virtual bool begin(const PcmFormat& format) = 0;
    // Interleaved samples in that form; false when they could not be taken (a write failed).
    virtual bool write(const std::uint8_t* data, std::size_t frames) = 0;
    // The frames taken so far.
    virtual std::uint64_t frames() const = 0;
};

} // namespace tovarel
