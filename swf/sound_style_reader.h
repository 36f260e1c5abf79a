// Reading a StartSound's SOUNDINFO record: how it plays its sound.
#pragma once

#include "core/bit_reader.h"
#include "core/soundtrack_score.h"

#include <optional>

namespace tovarel {

// The record at `body`'s position; none when the record is cut short.
std::optional<SoundStyle> readSoundStyle(BitReader& body);

} // namespace tovarel
