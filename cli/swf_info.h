// What `tovarel-cli info` reports about one SWF movie, as JSON and as a line of text.
#pragma once

#include "cli/json_writer.h"
#include "swf/swf_extractor.h"

#include <string>

namespace tovarel::cli {

// Name of a compression as reports give it: "none", "zlib" or "lzma".
std::string_view compressionName(SwfCompression compression);

// The movie header of a loaded movie as the fields of a JSON object.
void writeSwfInfoJson(JsonWriter& json, const std::string& source, const SwfExtractor& movie);

// "movie.swf: SWF 10, zlib, 550 x 400, 24 fps, 48 frames, 00:02"
std::string swfInfoLine(const std::string& source, const SwfExtractor& movie);

} // namespace tovarel::cli
