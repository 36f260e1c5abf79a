// The soundtrack of a movie as it was heard: its main timeline played once from its first frame
// to its last, the event sounds its frames start (with their loops, in and out points and
// envelopes), the stream sounds of its timelines with their timing kept, the sprites it places
// running their own frames; all of it at 44.1 kHz stereo in one file. What scripts or buttons
// start cannot be known without running them and is not in it.
#pragma once

#include "core/job_result.h"
#include "core/progress.h"

#include <string>

namespace tovarel {

// Writes "<base>_soundtrack.mp3" or ".wav" (`request.outputBase`) for the movie at `path`. Fails
// when the movie cannot be read, nothing plays on its timelines, or the file cannot be written;
// nothing is left behind then. The result's soundtrack tells the file, its cues, the event sounds
// no frame starts, and the main timeline's frames.
JobResult renderSwfSoundtrack(const std::string& path, const ConversionRequest& request, Progress& progress);

} // namespace tovarel
