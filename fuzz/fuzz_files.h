// Files for fuzz targets: a private folder, created once, that each input is written into and
// that is emptied after every input.
#pragma once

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

} // namespace tovarel::fuzz
