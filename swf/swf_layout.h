// Fixed numbers of the SWF file header.
#pragma once

#include "core/swf_movie_info.h"

#include <cstddef>
#include <cstdint>

namespace tovarel {

inline constexpr std::size_t kSwfHeaderSize = 8;       // signature (3), version (1), file length (4)
inline constexpr std::uint32_t kSwfMinimumLength = 21; // shorter declared lengths are rejected
// Body bytes the movie header can need: a rectangle of 5 + 4 x 31 bits (17 bytes), then the
// frame rate and frame count (2 bytes each). The desktop's probe reads 20 and requires them all.
inline constexpr std::size_t kSwfProbeBodyBytes = 20;
inline constexpr std::size_t kSwfMaxMovieHeaderBytes = 21;
// Conversion mode keeps two zero bytes after the image.
inline constexpr std::size_t kSwfImagePadding = 2;

inline constexpr std::size_t kLzmaCompressedLengthSize = 4;
inline constexpr std::size_t kLzmaPropertiesSize = 5;

} // namespace tovarel
