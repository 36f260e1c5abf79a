// Files for fuzz targets: a private folder, created once, that each input is written into and
// that is emptied after every input.
#pragma once

#include "core/output_format.h"
#include "core/source_kind.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace tovarel::fuzz {

// The folder (made on first use, under TMPDIR or /tmp).
const std::string& workFolder();
// Writes the input as `name` in the folder; returns its path.
std::string writeInput(const std::uint8_t* data, std::size_t size, const std::string& name);
// Removes everything in the folder. Aborts (a finding) when it holds a sub-folder, since nothing
// the engine does under test should make one there.
void emptyWorkFolder();

// Lists the source at `path` in the folder, then converts it as the programs do (to MP3 or WAV);
// aborts (a finding) when a failed conversion left anything but the source behind.
void listAndConvert(const std::string& path, SourceKind kind, OutputFormat format);

} // namespace tovarel::fuzz
