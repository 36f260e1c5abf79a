// The names a movie gives its characters: ExportAssets' export names and SymbolClass' class
// names, both a count and then (character id, null-terminated name) pairs.
#pragma once

#include "core/bit_reader.h"
#include "core/progress.h"
#include "swf/swf_image.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>

namespace tovarel {

// Hands each (id, name) pair of an ExportAssets or SymbolClass tag to `take`, up to where the tag
// ends or is cut short.
void readSymbolNames(std::span<const std::uint8_t> tag, const std::function<void(std::uint16_t, const std::string&)>& take);

// Every character's first name in the movie, by id.
std::map<std::uint16_t, std::string> symbolNames(const SwfImage& image, Progress& progress);

} // namespace tovarel
