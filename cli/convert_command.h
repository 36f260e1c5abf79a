// `tovarel-cli convert`: every sound of each movie named on the command line to MP3 or WAV files.
#pragma once

#include "cli/command_line.h"

#include <iosfwd>

namespace tovarel::cli {

// The exit status after an interruption (128 + SIGINT, as shells report it).
inline constexpr int kInterruptedStatus = 130;

// Converts the sources, up to options.jobs at once; prints one line (or one JSON object) per
// source to `out` in list order, text-mode failures to `err`. Returns the exit status: 0 when
// every source succeeded, 1 when any failed, 130 when interrupted.
int runConvert(const Options& options, std::ostream& out, std::ostream& err);

} // namespace tovarel::cli
