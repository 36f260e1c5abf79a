// The soundtrack of an FLV file: its audio track with its timing kept, at 44.1 kHz stereo, in the
// same form as a movie's soundtrack.
#pragma once

#include "core/job_result.h"
#include "core/progress.h"

#include <string>

namespace tovarel {

// Writes "<base>_soundtrack.mp3" or ".wav" (`request.outputBase`) for the clip at `path`; fails,
// leaving nothing behind, when it cannot.
JobResult renderFlvSoundtrack(const std::string& path, const ConversionRequest& request, Progress& progress);

} // namespace tovarel
