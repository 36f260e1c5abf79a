// `tovarel-cli info`: the properties of each movie named on the command line.
#pragma once

#include "cli/command_line.h"

#include <iosfwd>

namespace tovarel::cli {

// Prints one line (or one JSON object) per path to `out`; text-mode failures go to `err`.
// Returns the exit status: 0 when every file could be read, else 1.
int runInfo(const Options& options, std::ostream& out, std::ostream& err);

} // namespace tovarel::cli
