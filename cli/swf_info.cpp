// What `tovarel-cli info` reports about one SWF movie.
#include "cli/swf_info.h"

#include "cli/reports.h"

#include "core/sound_format.h"
#include "core/display_format.h"

#include <cstdio>

namespace tovarel::cli {
namespace {

// SWF stores the frame rate as 8.8 fixed point, so dividing by 256 gives frames per second: 0x1800
// is 24 and 0x0C80 is 12.5.
constexpr double kFixed88Unit = 256.0;

// The 8.8 frame rate as a short decimal: "24", "12.5", "29.97".
std::string frameRateText(std::uint16_t fixed) {
    char text[32];
    // Four significant digits drop trailing zeros and round the fraction: fixed 7672 is 29.96875,
    // printed as "29.97".
    std::snprintf(text, sizeof text, "%.4g", fixed / kFixed88Unit);
    return text;
}

std::string soundText(const SoundElement& element, const SwfSoundOrigin& origin) {
    std::string text = "  ";
    // A stream is named by its timeline, 0 being the main one; an event sound by its id, with its
    // sprite only when its timeline is not 0.
    if (origin.stream)
        text += origin.timeline == 0 ? "stream on the main timeline" : "stream in sprite " + std::to_string(origin.timeline);
    else
        text += "event sound " + std::to_string(origin.id) + (origin.timeline ? " in sprite " + std::to_string(origin.timeline) : "");
    text += ": ";
    text += soundFormatName(origin.format);
    text += ", " + std::to_string(element.sampleRate) + " Hz, " + std::to_string(element.bitsPerSample) + "-bit, ";
    // Any channel count other than 2 prints as mono.
    text += element.channels == 2 ? "stereo" : "mono";
    text += ", " + std::to_string(element.sampleCount) + " samples (" + formatLength(element.sampleCount, element.sampleRate) + ")";
    // Only streams have blocks, and the word is singular for exactly one.
    if (origin.stream)
        text += ", " + std::to_string(origin.blocks) + (origin.blocks == 1 ? " block" : " blocks");
    return text;
}

} // namespace

std::string_view compressionName(SwfCompression compression) {
    switch (compression) {
    case SwfCompression::None: return "none";
    case SwfCompression::Zlib: return "zlib";
    case SwfCompression::Lzma: return "lzma";
    }
    // Reached only for a value outside the three enumerators, which is reported as "none".
    return "none";
}

void writeSwfInfoJson(JsonWriter& json, const Source& source, const SwfExtractor& movie) {
    const SwfMovieInfo& info = movie.movie();
    json.beginObject();
    json.key("source").value(source.path);
    writeMemberJson(json, source);
    json.key("kind").value("swf");
    json.key("compression").value(compressionName(movie.compression()));
    json.key("version").value(std::int64_t{info.version});
    json.key("width").value(std::int64_t{info.width});
    json.key("height").value(std::int64_t{info.height});
    // JSON gives the exact rate as a number (24, 29.96875), unlike the rounded text.
    json.key("frameRate").value(movie.frameRateFixed() / kFixed88Unit);
    json.key("frameCount").value(std::int64_t{info.frameCount});
    json.key("sounds").beginArray();
    // elements() and origins() are read at the same index, so each origin describes the element at
    // the same place.
    for (std::size_t i = 0; i < movie.elements().size(); ++i) {
        const SoundElement& element = movie.elements()[i];
        const SwfSoundOrigin& origin = movie.origins()[i];
        json.beginObject();
        writeSoundPlaceJson(json, origin.stream ? SoundRole::Stream : SoundRole::Event, origin.id, origin.timeline);
        // Both the format's numeric code and its name are written, so readers can match on either.
        json.key("format").value(std::int64_t{codeOf(origin.format)});
        json.key("formatName").value(soundFormatName(origin.format));
        json.key("sampleRate").value(std::int64_t{element.sampleRate});
        json.key("bitsPerSample").value(std::int64_t{element.bitsPerSample});
        json.key("channels").value(std::int64_t{element.channels});
        json.key("sampleCount").value(std::int64_t{element.sampleCount});
        // Event sounds get "blocks": null rather than no member, so every sound object has the
        // same members.
        if (origin.stream)
            json.key("blocks").value(std::int64_t{origin.blocks});
        else
            json.key("blocks").null();
        json.endObject();
    }
    json.endArray();
    // The skipped list comes after the sounds and inside the same object, which is closed only
    // after it.
    writeSkippedJson(json, movie.skipped());
    json.endObject();
}

std::string swfInfoText(const std::string& source, const SwfExtractor& movie) {
    const SwfMovieInfo& info = movie.movie();
    std::string text = source + ": SWF " + std::to_string(info.version);
    text += ", ";
    // Text says "uncompressed" where JSON says "none"; the other compressions use the same name in
    // both.
    text += movie.compression() == SwfCompression::None ? "uncompressed" : compressionName(movie.compression());
    text += ", " + std::to_string(info.width) + " x " + std::to_string(info.height);
    text += ", " + frameRateText(movie.frameRateFixed()) + " fps";
    text += ", " + std::to_string(info.frameCount) + (info.frameCount == 1 ? " frame" : " frames");
    text += ", " + formatLength(static_cast<std::uint64_t>(info.frameCount), static_cast<std::uint64_t>(info.frameRate));
    const std::size_t count = movie.elements().size();
    // Zero, one and many sounds read "no sounds", "1 sound" and, for three, "3 sounds".
    text += count == 0 ? ", no sounds" : count == 1 ? ", 1 sound" : ", " + std::to_string(count) + " sounds";
    for (std::size_t i = 0; i < count; ++i)
        text += "\n" + soundText(movie.elements()[i], movie.origins()[i]);
    // The summary of skipped sounds is added on its own indented line, only when some were
    // skipped.
    if (!movie.skipped().empty())
        text += "\n  " + skippedSummary(movie.skipped());
    return text;
}

} // namespace tovarel::cli
