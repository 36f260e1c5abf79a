// What a sound's file says of where it came from.
#include "core/sound_tags.h"

namespace tovarel {

// Picks the title by the origin's role: an event sound takes its export or class name when `names`
// holds its id, else "Sound N"; streams and tracks get fixed titles, and the album is always
// `sourceName`.
SoundTags soundTagsOf(const SoundOrigin& origin, const std::string& sourceName, std::uint32_t track,
                      const std::map<std::uint16_t, std::string>& names) {
    SoundTags tags;
    tags.album = sourceName;
    tags.track = track;
    std::string what; // the sound as the comment names it
    switch (origin.role) {
    case SoundRole::Event: {
        what = "sound " + std::to_string(origin.id);
        const auto name = names.find(origin.id);
        tags.title = name != names.end() ? name->second : "Sound " + std::to_string(origin.id);
        break;
    }
    case SoundRole::Stream:
        // Timeline 0 is the main timeline; any other value is the sprite's id, so 5 gives "the
        // stream in sprite 5".
        what = origin.timeline == 0 ? "the stream of its main timeline" : "the stream in sprite " + std::to_string(origin.timeline);
        tags.title = origin.timeline == 0 ? "Stream of the main timeline" : "Stream in sprite " + std::to_string(origin.timeline);
        break;
    case SoundRole::Track:
        what = "its audio track";
        tags.title = "Audio track";
        break;
    }
    // For example, event sound 12 of game.swf gives "From game.swf, sound 12".
    tags.comment = "From " + sourceName + ", " + what;
    return tags;
}

} // namespace tovarel
