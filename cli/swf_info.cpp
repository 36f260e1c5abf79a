// What `tovarel-cli info` reports about one SWF movie.
#include "cli/swf_info.h"

#include "core/time_format.h"

#include <cstdio>

namespace tovarel::cli {
namespace {

constexpr double kFixed88Unit = 256.0;

// The 8.8 frame rate as a short decimal: "24", "12.5", "29.97".
std::string frameRateText(std::uint16_t fixed) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", fixed / kFixed88Unit);
    return text;
}

} // namespace

std::string_view compressionName(SwfCompression compression) {
    switch (compression) {
    case SwfCompression::None: return "none";
    case SwfCompression::Zlib: return "zlib";
    case SwfCompression::Lzma: return "lzma";
    }
    return "none";
}

void writeSwfInfoJson(JsonWriter& json, const std::string& source, const SwfExtractor& movie) {
    const SwfMovieInfo& info = movie.movie();
    json.key("source").value(source);
    json.key("kind").value("swf");
    json.key("compression").value(compressionName(movie.compression()));
    json.key("version").value(std::int64_t{info.version});
    json.key("width").value(std::int64_t{info.width});
    json.key("height").value(std::int64_t{info.height});
    json.key("frameRate").value(movie.frameRateFixed() / kFixed88Unit);
    json.key("frameCount").value(std::int64_t{info.frameCount});
}

std::string swfInfoLine(const std::string& source, const SwfExtractor& movie) {
    const SwfMovieInfo& info = movie.movie();
    std::string line = source + ": SWF " + std::to_string(info.version);
    line += ", ";
    line += movie.compression() == SwfCompression::None ? "uncompressed" : compressionName(movie.compression());
    line += ", " + std::to_string(info.width) + " x " + std::to_string(info.height);
    line += ", " + frameRateText(movie.frameRateFixed()) + " fps";
    line += ", " + std::to_string(info.frameCount) + (info.frameCount == 1 ? " frame" : " frames");
    line += ", " + formatLength(static_cast<std::uint64_t>(info.frameCount), static_cast<std::uint64_t>(info.frameRate));
    return line;
}

} // namespace tovarel::cli
