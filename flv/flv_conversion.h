// The jobs on an FLV clip: converting its audio track into one file, and describing the track.
// The tags are read from the file as they come; damage between them is passed over and named.
#pragma once

#include "core/job_result.h"
#include "core/progress.h"

#include <string>

namespace tovarel {

// Writes the audio track of the clip at `path` as one MP3 or WAV file named after
// `request.outputBase` (the bare name, then "_1", "_2", ... where taken). The first audio tag's
// format decides how every tag is read. On failure nothing this job wrote is left on disk.
JobResult convertFlv(const std::string& path, const ConversionRequest& request, Progress& progress);

// The clip's header and its track as the tags declare it (the first tag's format, the frames'
// rate and channels for MP3, the configuration's for AAC, how many tags hold audio); nothing is
// written.
JobResult listFlv(const std::string& path, Progress& progress);

} // namespace tovarel
