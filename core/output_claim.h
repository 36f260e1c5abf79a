// Claiming a new output file: a free name is taken by creating it exclusively, so that two jobs
// or two programs never write the same file and no existing file is ever replaced.
#pragma once

#include "platform/file.h"

#include <functional>
#include <string>

namespace tovarel {

// How many names to try when other programs keep taking the free name we found.
inline constexpr int kOutputClaimAttempts = 16;

// Asks `nextName` for a candidate that does not exist yet and creates it exclusively, trying
// the next candidate when someone created the name in the meantime. On success `file` is open
// on `path`. On failure `file` is closed and its error() tells why (EEXIST after `attempts` races).
bool claimNewFile(const std::function<std::string()>& nextName, std::string& path, platform::File& file,
                  int attempts = kOutputClaimAttempts);

} // namespace tovarel
