// The movie properties of an SWF file, as its header states them.
#pragma once

#include <cstdint>

namespace tovarel {

// How the body after an SWF file's 8-byte header is stored, told by the first signature letter.
enum class SwfCompression : std::uint8_t {
    None, // "FWS"
    Zlib, // "CWS": a zlib stream from offset 8 on
    Lzma, // "ZWS": compressed length (4 bytes), LZMA properties (5 bytes), raw LZMA data
};

struct SwfMovieInfo {
    std::int32_t width = 0;      // pixels: (Xmax - Xmin) / 20, truncated toward zero
    std::int32_t height = 0;     // pixels: (Ymax - Ymin) / 20, truncated toward zero
    std::int32_t frameRate = 0;  // whole frames per second (integer part of the 8.8 rate)
    std::int32_t frameCount = 0; // the header's frame count
    std::uint16_t version = 0;   // the header's version byte

    bool operator==(const SwfMovieInfo&) const = default;
};

} // namespace tovarel
