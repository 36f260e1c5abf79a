// What `tovarel-cli info` reports about one source.
#include "cli/info_report.h"

#include "cli/reports.h"
#include "core/display_format.h"
#include "core/sound_format.h"

#include <cstdio>

namespace tovarel::cli {
namespace {

// The frame rate is kept as 8.8 fixed point, a whole part in the high byte and a fraction in the
// low byte, so dividing by 256 gives frames per second: 3200 / 256 = 12.5.
constexpr double kFixed88Unit = 256.0;

// The 8.8 frame rate as a short decimal: "24", "12.5", "29.97".
std::string frameRateText(std::uint16_t fixed) {
    char text[32];
    // %.4g keeps at most four significant digits and drops trailing zeros: 6144 / 256 prints "24",
    // 3200 / 256 prints "12.5", and 7672 / 256 = 29.96875 prints "29.97".
    std::snprintf(text, sizeof text, "%.4g", fixed / kFixed88Unit);
    return text;
}

// Builds one indented line per sound. A stream is named by its timeline, where 0 means the main
// timeline. An event sound is named by its id, and " in sprite N" is added only when its timeline
// is not 0. Only streams end with a block count.
std::string soundText(const ProducedSound& sound) {
    const SoundElement& element = sound.element;
    const SoundOrigin& origin = sound.origin;
    std::string text = "  ";
    if (origin.role == SoundRole::Stream)
        text += origin.timeline == 0 ? "stream on the main timeline" : "stream in sprite " + std::to_string(origin.timeline);
    else
        text += "event sound " + std::to_string(origin.id) + (origin.timeline ? " in sprite " + std::to_string(origin.timeline) : "");
    text += ": ";
    text += soundFormatName(origin.format);
    text += ", " + std::to_string(element.sampleRate) + " Hz, " + std::to_string(element.bitsPerSample) + "-bit, ";
    // Any channel count other than 2 is printed as "mono".
    text += element.channels == 2 ? "stereo" : "mono";
    text += ", " + std::to_string(element.sampleCount) + " samples (" + formatLength(element.sampleCount, element.sampleRate) + ")";
    if (origin.role == SoundRole::Stream)
        text += ", " + std::to_string(origin.blocks) + (origin.blocks == 1 ? " block" : " blocks");
    return text;
}

// Adds keys to the object that writeInfoJson has opened. frameRate is the exact 8.8 quotient,
// while the text report rounds it to four digits; JsonWriter prints a whole rate such as 24.0 as
// "24".
void writeMovieJson(JsonWriter& json, const JobResult& listing) {
    const SourceFacts& facts = listing.facts;
    const SwfMovieInfo& info = facts.movie;
    json.key("compression").value(compressionName(facts.compression));
    json.key("version").value(std::int64_t{info.version});
    json.key("width").value(std::int64_t{info.width});
    json.key("height").value(std::int64_t{info.height});
    json.key("frameRate").value(facts.frameRateFixed / kFixed88Unit);
    json.key("frameCount").value(std::int64_t{info.frameCount});
    json.key("sounds").beginArray();
    for (const ProducedSound& sound : listing.sounds) {
        const SoundElement& element = sound.element;
        const SoundOrigin& origin = sound.origin;
        json.beginObject();
        // Writes "type", "id" and "timeline", with "id" null for a stream.
        writeSoundPlaceJson(json, origin.role, origin.id, origin.timeline);
        json.key("format").value(std::int64_t{codeOf(origin.format)});
        json.key("formatName").value(soundFormatName(origin.format));
        json.key("sampleRate").value(std::int64_t{element.sampleRate});
        json.key("bitsPerSample").value(std::int64_t{element.bitsPerSample});
        json.key("channels").value(std::int64_t{element.channels});
        json.key("sampleCount").value(std::int64_t{element.sampleCount});
        // Event sounds get "blocks": null, so every sound object carries the same keys.
        if (origin.role == SoundRole::Stream)
            json.key("blocks").value(std::int64_t{origin.blocks});
        else
            json.key("blocks").null();
        json.endObject();
    }
    json.endArray();
}

// Only the first listed sound is reported, as the clip's track. Its block count is written under
// the key "tags".
void writeClipJson(JsonWriter& json, const JobResult& listing) {
    json.key("version").value(std::int64_t{listing.facts.version});
    json.key("audio");
    // Without a sound the "audio" key is still written, with the value null. This keeps the key
    // set fixed.
    if (listing.sounds.empty()) {
        json.null();
        return;
    }
    const ProducedSound& track = listing.sounds.front();
    json.beginObject();
    json.key("format").value(std::int64_t{codeOf(track.origin.format)});
    json.key("formatName").value(soundFormatName(track.origin.format));
    json.key("sampleRate").value(std::int64_t{track.element.sampleRate});
    json.key("bitsPerSample").value(std::int64_t{track.element.bitsPerSample});
    json.key("channels").value(std::int64_t{track.element.channels});
    json.key("tags").value(std::int64_t{track.origin.blocks});
    json.endObject();
}

std::string movieText(const std::string& source, const JobResult& listing) {
    const SourceFacts& facts = listing.facts;
    const SwfMovieInfo& info = facts.movie;
    std::string text = source + ": SWF " + std::to_string(info.version);
    text += ", ";
    // The text says "uncompressed" where compressionName, and so the JSON, says "none".
    text += facts.compression == SwfCompression::None ? "uncompressed" : compressionName(facts.compression);
    text += ", " + std::to_string(info.width) + " x " + std::to_string(info.height);
    text += ", " + frameRateText(facts.frameRateFixed) + " fps";
    text += ", " + std::to_string(info.frameCount) + (info.frameCount == 1 ? " frame" : " frames");
    text += ", " + formatLength(static_cast<std::uint64_t>(info.frameCount), static_cast<std::uint64_t>(info.frameRate));
    const std::size_t count = listing.sounds.size();
    // Chooses the wording by count: 0 gives ", no sounds", 1 gives ", 1 sound", and 3 gives ", 3
    // sounds".
    text += count == 0 ? ", no sounds" : count == 1 ? ", 1 sound" : ", " + std::to_string(count) + " sounds";
    for (const ProducedSound& sound : listing.sounds)
        text += "\n" + soundText(sound);
    return text;
}

// Gives the same fields as writeClipJson, in text. The first sound stands for the track, and its
// blocks are counted as tags.
std::string clipText(const std::string& source, const JobResult& listing) {
    std::string text = source + ": FLV " + std::to_string(listing.facts.version);
    if (listing.sounds.empty())
        return text + ", no audio";
    const ProducedSound& track = listing.sounds.front();
    text += ", audio: ";
    text += soundFormatName(track.origin.format);
    text += ", " + std::to_string(track.element.sampleRate) + " Hz, " + std::to_string(track.element.bitsPerSample) + "-bit, ";
    text += track.element.channels == 2 ? "stereo" : "mono";
    text += ", " + std::to_string(track.origin.blocks) + (track.origin.blocks == 1 ? " tag" : " tags");
    return text;
}

} // namespace

// The return after the switch covers a value outside the three enumerators.
std::string_view compressionName(SwfCompression compression) {
    switch (compression) {
    case SwfCompression::None: return "none";
    case SwfCompression::Zlib: return "zlib";
    case SwfCompression::Lzma: return "lzma";
    }
    return "none";
}

// Writes the keys in this order: source, then archive and member for an archive member, then kind,
// then the movie or clip fields. Any kind other than Swf takes the clip path. "skipped" is always
// present, even as an empty array, but "damaged" appears only when something was damaged.
void writeInfoJson(JsonWriter& json, const Source& source, const JobResult& listing) {
    json.beginObject();
    json.key("source").value(source.path);
    writeMemberJson(json, source);
    json.key("kind").value(sourceKindName(listing.facts.kind));
    if (listing.facts.kind == SourceKind::Swf)
        writeMovieJson(json, listing);
    else
        writeClipJson(json, listing);
    writeSkippedJson(json, listing.skipped);
    writeDamagedJson(json, listing.damaged);
    json.endObject();
}

// The movie or clip line comes first. Summaries of skipped sounds and of damage are added on
// indented lines only when their lists are non-empty.
std::string infoText(const std::string& source, const JobResult& listing) {
    std::string text = listing.facts.kind == SourceKind::Swf ? movieText(source, listing) : clipText(source, listing);
    if (!listing.skipped.empty())
        text += "\n  " + skippedSummary(listing.skipped);
    if (!listing.damaged.empty())
        text += "\n  " + damagedSummary(listing.damaged);
    return text;
}

} // namespace tovarel::cli
