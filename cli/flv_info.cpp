// What `tovarel-cli info` reports about one FLV file.
#include "cli/flv_info.h"

#include "cli/reports.h"

#include "core/sound_format.h"

namespace tovarel::cli {

// Builds one JSON object for the FLV: its source and archive-member fields, kind and version, then
// "audio" as null when the clip has no audio, otherwise as an object describing the track.
void writeFlvInfoJson(JsonWriter& json, const Source& source, const FlvExtractor& clip) {
    json.beginObject();
    json.key("source").value(source.path);
    writeMemberJson(json, source);
    json.key("kind").value("flv");
    json.key("version").value(std::int64_t{clip.version()});
    // The key is written alone so that either null or an object can follow it.
    json.key("audio");
    if (!clip.hasAudio()) {
        json.null();
    } else {
        json.beginObject();
        // The format is given twice: as its numeric code and as a readable name.
        json.key("format").value(std::int64_t{codeOf(clip.format())});
        json.key("formatName").value(soundFormatName(clip.format()));
        json.key("sampleRate").value(std::int64_t{clip.sampleRate()});
        json.key("bitsPerSample").value(std::int64_t{clip.bitsPerSample()});
        json.key("channels").value(std::int64_t{clip.channels()});
        json.key("tags").value(std::int64_t{clip.audioTags()});
        json.endObject();
    }
    writeSkippedJson(json, {}); // the track is converted whole or the conversion fails
    json.endObject();
}

// For example, a version 1 clip without audio named clip.flv gives "clip.flv: FLV 1, no audio".
std::string flvInfoText(const std::string& source, const FlvExtractor& clip) {
    std::string text = source + ": FLV " + std::to_string(clip.version());
    if (!clip.hasAudio())
        return text + ", no audio";
    text += ", audio: ";
    text += soundFormatName(clip.format());
    text += ", " + std::to_string(clip.sampleRate()) + " Hz, " + std::to_string(clip.bitsPerSample()) + "-bit, ";
    // Any channel count other than 2 is printed as mono.
    text += clip.channels() == 2 ? "stereo" : "mono";
    // The word is singular only for exactly one tag.
    text += ", " + std::to_string(clip.audioTags()) + (clip.audioTags() == 1 ? " tag" : " tags");
    return text;
}

} // namespace tovarel::cli
