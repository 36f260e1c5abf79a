// The 7-byte ADTS header that frames a raw AAC frame as a stream decoders can read.
#pragma once

#include "core/adts_frame.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace tovarel {

// FLV (like RTMP) stores AAC in packets whose first byte says what follows: this value for the
// AudioSpecificConfig (the sequence header), 1 for a raw frame.
inline constexpr std::uint8_t kAacSequenceHeader = 0;

// The AAC parameters of an FLV sequence header (the first two bytes of an AudioSpecificConfig).
struct AacConfig {
    std::int32_t profile = 0;        // audio object type - 1
    std::uint32_t rateIndex = 0;     // sampling-frequency index
    std::uint32_t channelConfig = 0;

    static AacConfig fromSequenceHeader(std::uint16_t value) {
        return {static_cast<std::int32_t>((value >> 11) & 31) - 1, (value >> 7) & 15u, (value >> 3) & 15u};
    }
};

// MPEG-4, no CRC, the given profile, rate and channels, frame length = payload + 7, buffer
// fullness 0x7FF, one raw data block. The first two bytes are always 0xFF 0xF1.
std::array<std::uint8_t, kAdtsHeaderSize> adtsHeader(const AacConfig& config, std::size_t payloadSize);

} // namespace tovarel
