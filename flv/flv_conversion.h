// The jobs on an FLV clip: converting its audio track into one file, and describing the track.
// The tags are read from the file as they come; damage between them is passed over and named.
#pragma once

#include "audio/sound_writer.h"
#include "core/job_result.h"
#include "core/progress.h"

#include <optional>
#include <string>

namespace tovarel {

class FlvTrackReader;

// True for the formats whose track becomes a file: every one but the reserved and device-specific
// codes.
bool flvFormatConvertible(SoundFormat format);
// "the audio is in a format that cannot be converted (NAME)".
Failure flvUnsupportedFailure(SoundFormat format);

// Why a track did not become its file, as the clip's failure, and the reason it is named among
// the skipped sounds with, where it is one (a failure of the disk or of reading is none).
struct TrackFailure {
    std::optional<SkipReason> skip;
    Failure failure;
};
TrackFailure flvTrackFailure(WriteProblem problem, int systemError, const FlvTrackReader& track);

// Writes the audio track of the clip at `path` as one MP3 or WAV file named after
// `request.outputBase` (the bare name, then "_1", "_2", ... where taken). The first audio tag's
// format decides how every tag is read. On failure nothing this job wrote is left on disk.
JobResult convertFlv(const std::string& path, const ConversionRequest& request, Progress& progress);

// The clip's header and its track as the tags declare it (the first tag's format, the frames'
// rate and channels for MP3, the configuration's for AAC, how many tags hold audio); nothing is
// written.
JobResult listFlv(const std::string& path, Progress& progress);

} // namespace tovarel
