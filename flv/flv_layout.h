// Fixed numbers of the FLV container.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tovarel {

inline constexpr std::size_t kFlvHeaderSize = 9;          // "FLV", version, flags, data offset
inline constexpr std::size_t kFlvPreviousTagSizeField = 4;
inline constexpr std::size_t kFlvTagHeaderSize = 11;      // type, data size (24), timestamp (32), stream id (24)
inline constexpr std::uint8_t kFlvAudioTag = 8;
inline constexpr std::uint8_t kFlvVideoTag = 9;
inline constexpr std::uint8_t kFlvScriptTag = 18;

} // namespace tovarel
