// Sound tags for test movies: DefineSound, stream heads and blocks, sprites.
#pragma once

#include "core/sound_format.h"
#include "core/soundtrack_score.h"
#include "tests/support/swf_builder.h"

#include <string>
#include <utility>
#include <vector>

namespace tovarel::testing {

// The packed sound-format byte: format (4 bits), rate code (2), sample size (1), sound type (1).
std::uint8_t soundFormatByte(SoundFormat format, std::uint8_t rateCode, bool sixteenBit, bool stereo);

// DefineSound: id, format byte, sample count, then `data` (for MP3 after the seek value, `seekSamples`).
Bytes defineSoundTag(std::uint16_t id, std::uint8_t formatByte, std::uint32_t sampleCount, const Bytes& data,
                     std::int16_t seekSamples = 0);
// SoundStreamHead2 with the stream's format byte and samples per block (plus the latency seek
// value for MP3).
Bytes streamHeadTag(std::uint8_t formatByte, std::uint16_t samplesPerBlock, bool head2 = true, std::int16_t latencySeek = 0);
// SoundStreamBlock holding `body` as it stands.
Bytes streamBlockTag(const Bytes& body);
// An MP3 SoundStreamBlock: sample count, seek value 0, frames.
Bytes mp3StreamBlockTag(std::uint16_t samples, const Bytes& frames);
// StartSound of sound `id` played with `style` (its SOUNDINFO record).
Bytes startSoundTag(std::uint16_t id, const SoundStyle& style = {});
// PlaceObject2 putting `character` at `depth`; RemoveObject2 of `depth`.
Bytes placeObjectTag(std::uint16_t depth, std::uint16_t character);
Bytes removeObjectTag(std::uint16_t depth);
// DefineSprite with the nested tags (an End tag is not added).
Bytes spriteTag(std::uint16_t id, const Bytes& nestedTags, std::uint16_t frameCount = 1);
// ExportAssets or SymbolClass naming characters.
Bytes namesTag(SwfTag type, const std::vector<std::pair<std::uint16_t, std::string>>& names);

} // namespace tovarel::testing
