// The 4-byte header of an MPEG audio frame: version, layer, bitrate, sample rate, channels, length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace tovarel {

struct Mp3FrameHeader {
    std::uint8_t version = 0;   // 10 = MPEG-1, 20 = MPEG-2, 25 = MPEG-2.5
    std::uint8_t layer = 0;     // 1, 2 or 3
    std::uint32_t bitrate = 0;  // bits per second
    std::uint32_t sampleRate = 0;
    std::uint8_t channels = 0;  // 1 or 2
    bool padded = false;
    std::uint32_t frameLength = 0;     // bytes, header included
    std::uint32_t samplesPerFrame = 0; // per channel
};

// The bytes of Layer III side information after a frame's header (and CRC): MPEG-1 carries two
// granules a frame, MPEG-2 and 2.5 one.
std::size_t layer3SideInfoSize(const Mp3FrameHeader& header);

// Reads the header at `data` (at least 4 bytes). None when it is not a valid frame header: no
// sync word, a reserved version, layer, bitrate or rate, or the free-format bitrate (whose frame
// length cannot be known from the header).
std::optional<Mp3FrameHeader> parseMp3FrameHeader(const std::uint8_t* data, std::size_t size);

// The first frame header in `data` that starts a whole frame followed by another frame header or
// by the end of the data (so a stray sync word inside other bytes is not taken for one).
std::optional<Mp3FrameHeader> findFirstMp3Frame(const std::uint8_t* data, std::size_t size);

} // namespace tovarel
