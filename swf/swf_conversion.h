// The jobs on an SWF movie: converting every sound of it into files, and listing its sounds. The
// movie is read whole, its sounds found in one walk of its tags, then each is written by the one
// writer, in the order its name is taken.
#pragma once

#include "core/job_result.h"
#include "core/progress.h"

#include <string>

namespace tovarel {

// Writes every event and stream sound of the movie at `path` as an MP3 or WAV file named after
// `request.outputBase`: "_001", "_002", ... in the order the sounds are met (an event sound at its
// DefineSound, a stream at its head), names that are taken passed over; a lone sound loses its
// number. On failure nothing this job wrote is left on disk.
JobResult convertSwf(const std::string& path, const ConversionRequest& request, Progress& progress);

// The movie's header and the sounds a conversion would produce, in the same order, with what the
// movie declares about them; nothing is written.
JobResult listSwf(const std::string& path, Progress& progress);

} // namespace tovarel
