// The texts of the main window's list rows: source files and produced sounds.
#pragma once

#include "core/sound_element.h"
#include "core/swf_movie_info.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tovarel {

// Source list columns: No., File, Status, Ver, Dimension, Length, Rate, Frames, Path.
std::vector<std::string> swfRowCells(int row, const std::string& path, const SwfMovieInfo& movie);
// An FLV row shows only No., File, Ver and Path.
std::vector<std::string> flvRowCells(int row, const std::string& path, std::uint8_t version);

// Output list columns: No., File, Format, Length, Bits, Freq., Ch., Path.
std::vector<std::string> soundRowCells(int row, const SoundElement& sound);

} // namespace tovarel
