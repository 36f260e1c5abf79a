// The 7-byte ADTS header that frames a raw AAC frame.
#include "core/adts_header.h"

namespace tovarel {

std::array<std::uint8_t, kAdtsHeaderSize> adtsHeader(const AacConfig& config, std::size_t payloadSize) {
    const auto length = static_cast<std::uint32_t>((payloadSize + kAdtsHeaderSize) & 0x1FFF);
    const std::uint32_t profile = static_cast<std::uint32_t>(config.profile) & 3;
    const std::uint32_t rate = config.rateIndex & 15;
    const std::uint32_t channels = config.channelConfig & 7;
    constexpr std::uint32_t kBufferFullness = 0x7FF;
    return {
        0xFF,                                                                        // sync word
        0xF1,                                                                        // sync, MPEG-4, layer 0, no CRC
        static_cast<std::uint8_t>((profile << 6) | (rate << 2) | (channels >> 2)),   // profile, rate, private, channels
        static_cast<std::uint8_t>(((channels & 3) << 6) | (length >> 11)),           // channels, 4 flags, length
        static_cast<std::uint8_t>((length >> 3) & 0xFF),
        static_cast<std::uint8_t>(((length & 7) << 5) | (kBufferFullness >> 6)),     // length, fullness
        static_cast<std::uint8_t>((kBufferFullness & 0x3F) << 2),                    // fullness, one raw block
    };
}

} // namespace tovarel
