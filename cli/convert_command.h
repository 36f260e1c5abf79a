// `tovarel-cli convert`: every sound of each movie named on the command line to MP3 or WAV files.
#pragma once

#include "cli/command_line.h"

#include <iosfwd>

namespace tovarel::cli {

// Converts the sources in order; prints one line (or one JSON object) per source to `out`,
// text-mode failures to `err`. Returns the exit status: 0 when every source succeeded, else 1.
int runConvert(const Options& options, std::ostream& out, std::ostream& err);

} // namespace tovarel::cli
