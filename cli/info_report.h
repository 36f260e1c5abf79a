// What `tovarel-cli info` reports about one source, as JSON and as text, from its listing.
#pragma once

#include "cli/json_writer.h"
#include "cli/source_search.h"
#include "core/job_result.h"

#include <string>

namespace tovarel::cli {

// Name of a compression as reports give it: "none", "zlib" or "lzma".
std::string_view compressionName(SwfCompression compression);

// A listed source as one JSON object: a movie's header, its sounds and the skipped ones; a clip's
// version and its track ("audio", null without one).
void writeInfoJson(JsonWriter& json, const Source& source, const JobResult& listing);

// A movie: "movie.swf: SWF 10, zlib, 550 x 400, 24 fps, 48 frames, 00:02", then one indented line
// per sound. A clip: "clip.flv: FLV 1, audio: MP3, 44100 Hz, 16-bit, mono, 88 tags" (or ", no
// audio"). Skipped sounds and damage passed over follow.
std::string infoText(const std::string& source, const JobResult& listing);

} // namespace tovarel::cli
