// What `tovarel-cli info` reports about one FLV file, as JSON and as text.
#pragma once

#include "cli/source_search.h"

#include "cli/json_writer.h"
#include "flv/flv_extractor.h"

#include <string>

namespace tovarel::cli {

// {"source", "kind": "flv", "version", "audio": {"format", "formatName", "sampleRate",
// "bitsPerSample", "channels", "tags"} or null}
void writeFlvInfoJson(JsonWriter& json, const Source& source, const FlvExtractor& clip);

// "clip.flv: FLV 1, audio: MP3, 44100 Hz, 16-bit, mono, 88 tags" (or ", no audio").
std::string flvInfoText(const std::string& source, const FlvExtractor& clip);

} // namespace tovarel::cli
