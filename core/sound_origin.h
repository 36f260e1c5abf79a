// Where a sound came from in its source: an SWF event sound (DefineSound), the stream sound of an
// SWF timeline, or the audio track of an FLV file.
#pragma once

#include "core/sound_format.h"

#include <cstdint>

namespace tovarel {

enum class SoundRole : std::uint8_t { Event, Stream, Track };

struct SoundOrigin {
    SoundRole role = SoundRole::Event;
    std::uint16_t id = 0;         // event sounds: the DefineSound's sound id
    std::uint16_t timeline = 0;   // 0 for the main timeline (and an FLV track), else the sprite's id
    SoundFormat format = SoundFormat::PcmNative; // as stored
    std::uint32_t blocks = 0;     // stream blocks or audio tags counted
    std::uint32_t firstFrame = 0; // streams: the frame of its timeline that holds its first block

    bool operator==(const SoundOrigin&) const = default;
};

} // namespace tovarel
