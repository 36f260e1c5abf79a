// What a sound's file says of where it came from: as ID3v2 in MP3, Vorbis comments in FLAC and
// Ogg, MP4 atoms in .m4a, a LIST/INFO chunk in WAV.
#pragma once

#include "core/sound_origin.h"

#include <cstdint>
#include <map>
#include <string>

namespace tovarel {

struct SoundTags {
    std::string title;   // the export or class name, else "Sound 12", "Stream in sprite 5"
    std::string album;   // the source's file name
    std::uint32_t track = 0;
    std::string comment; // "From game.swf, sound 12"

    bool operator==(const SoundTags&) const = default;
};

// The tags of the sound `origin` of the source called `sourceName`, its file numbered `track`;
// `names` are the source's export and class names by character id.
SoundTags soundTagsOf(const SoundOrigin& origin, const std::string& sourceName, std::uint32_t track,
                      const std::map<std::uint16_t, std::string>& names);

} // namespace tovarel
