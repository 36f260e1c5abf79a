// Joining files byte for byte: Merge MP3 puts converted MP3 files one after the other. What a
// file starts with that describes that file alone (an ID3v2 tag, an Info frame with its length,
// delay and padding) is left out: in the middle of the joined file a tag is noise and an Info
// frame a gap, and at its start it would make players end the whole at the first file's end.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tovarel {

// The one transfer buffer of a merge, whatever the file sizes.
inline constexpr std::size_t kMergeBufferSize = 512 * 1024;

// Writes the bytes of `inputs` (each from its first audio frame on), in order, into `target`,
// replacing a file of that name. The result
// is written beside the target under a hidden name and takes its place only when complete: on
// failure (an input missing or unreadable, the disk full) the target keeps what it had and no
// partial file is left. Returns true on success.
bool mergeFiles(const std::vector<std::string>& inputs, const std::string& target);

} // namespace tovarel
