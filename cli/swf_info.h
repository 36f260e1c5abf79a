// What `tovarel-cli info` reports about one SWF movie, as JSON and as text.
#pragma once

#include "cli/source_search.h"

#include "cli/json_writer.h"
#include "swf/swf_extractor.h"

#include <string>

namespace tovarel::cli {

// Name of a compression as reports give it: "none", "zlib" or "lzma".
std::string_view compressionName(SwfCompression compression);

// A catalogued movie (header and sounds) as one JSON object.
void writeSwfInfoJson(JsonWriter& json, const Source& source, const SwfExtractor& movie);

// "movie.swf: SWF 10, zlib, 550 x 400, 24 fps, 48 frames, 00:02", then one indented line per
// sound: "  stream on the main timeline: MP3, 22050 Hz, 16-bit, mono, 40425 samples (00:01), 50 blocks".
std::string swfInfoText(const std::string& source, const SwfExtractor& movie);

} // namespace tovarel::cli
