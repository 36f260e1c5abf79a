// Joining files byte for byte: Merge MP3 puts converted MP3 files one after the other.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tovarel {

// The one transfer buffer of a merge, whatever the file sizes.
inline constexpr std::size_t kMergeBufferSize = 512 * 1024;

// Writes the bytes of `inputs`, in order, into `target`, replacing a file of that name. The result
// is written beside the target under a hidden name and takes its place only when complete: on
// failure (an input missing or unreadable, the disk full) the target keeps what it had and no
// partial file is left. Returns true on success.
bool mergeFiles(const std::vector<std::string>& inputs, const std::string& target);

} // namespace tovarel
