// The 4-byte header of an MPEG audio frame.
#include "core/mp3_frame_header.h"

#include <array>

namespace tovarel {
namespace {

constexpr std::size_t kHeaderSize = 4;

// Bitrates in kbps by bitrate index (1 to 14; 0 is free format, 15 is reserved).
constexpr std::array<std::array<std::uint16_t, 15>, 5> kBitrates = {{
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448}, // MPEG-1 layer I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},    // MPEG-1 layer II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},     // MPEG-1 layer III
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},    // MPEG-2/2.5 layer I
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},         // MPEG-2/2.5 layers II, III
}};

// Sample rates of MPEG-1 by rate index; MPEG-2 halves them and MPEG-2.5 quarters them.
constexpr std::array<std::uint32_t, 3> kMpeg1SampleRates = {44100, 48000, 32000};

} // namespace

std::size_t layer3SideInfoSize(const Mp3FrameHeader& header) {
    if (header.version == 10)
        return header.channels == 1 ? 17 : 32;
    return header.channels == 1 ? 9 : 17;
}

std::optional<Mp3FrameHeader> parseMp3FrameHeader(const std::uint8_t* data, std::size_t size) {
    if (size < kHeaderSize || data[0] != 0xFF || (data[1] & 0xE0) != 0xE0)
        return std::nullopt;
    const unsigned versionBits = (data[1] >> 3) & 3; // 0 = 2.5, 1 = reserved, 2 = 2, 3 = 1
    const unsigned layerBits = (data[1] >> 1) & 3;   // 0 = reserved, 1 = III, 2 = II, 3 = I
    const unsigned bitrateIndex = data[2] >> 4;
    const unsigned rateIndex = (data[2] >> 2) & 3;
    if (versionBits == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return std::nullopt;

    Mp3FrameHeader header;
    const bool mpeg1 = versionBits == 3;
    header.version = mpeg1 ? 10 : (versionBits == 2 ? 20 : 25);
    header.layer = static_cast<std::uint8_t>(4 - layerBits);
    const std::size_t table = mpeg1 ? header.layer - 1 : (header.layer == 1 ? 3 : 4);
    header.bitrate = kBitrates[table][bitrateIndex] * 1000u;
    header.sampleRate = kMpeg1SampleRates[rateIndex] >> (mpeg1 ? 0 : (versionBits == 2 ? 1 : 2));
    header.padded = (data[2] & 2) != 0;
    header.channels = ((data[3] >> 6) == 3) ? 1 : 2;

    if (header.layer == 1) {
        header.samplesPerFrame = 384;
        header.frameLength = (12 * header.bitrate / header.sampleRate + (header.padded ? 1 : 0)) * 4;
    } else {
        // Layer III of MPEG-2 and 2.5 carries one granule per frame, half of MPEG-1's.
        header.samplesPerFrame = (header.layer == 3 && !mpeg1) ? 576 : 1152;
        header.frameLength = header.samplesPerFrame / 8 * header.bitrate / header.sampleRate + (header.padded ? 1 : 0);
    }
    return header;
}

std::optional<Mp3FrameHeader> findFirstMp3Frame(const std::uint8_t* data, std::size_t size) {
    for (std::size_t offset = 0; size - offset >= kHeaderSize && offset < size; ++offset) {
        const auto header = parseMp3FrameHeader(data + offset, size - offset);
        if (!header || header->frameLength > size - offset)
            continue;
        const std::size_t next = offset + header->frameLength;
        if (next == size || parseMp3FrameHeader(data + next, size - next))
            return header;
    }
    return std::nullopt;
}

} // namespace tovarel
