// The movie properties of an SWF file, as its header states them.
#pragma once

#include <cstdint>

namespace tovarel {

struct SwfMovieInfo {
    std::int32_t width = 0;      // pixels: (Xmax - Xmin) / 20, truncated toward zero
    std::int32_t height = 0;     // pixels: (Ymax - Ymin) / 20, truncated toward zero
    std::int32_t frameRate = 0;  // whole frames per second (integer part of the 8.8 rate)
    std::int32_t frameCount = 0; // the header's frame count
    std::uint16_t version = 0;   // the header's version byte

    bool operator==(const SwfMovieInfo&) const = default;
};

} // namespace tovarel
