// The jobs on any source, whatever its kind: converting its sounds, listing them, rendering its
// soundtrack, reading its header. The command line and the desktop program call these and read
// the one result record; only here is the kind of the source looked at.
#pragma once

#include "core/job_result.h"
#include "core/progress.h"
#include "core/source_kind.h"

#include <optional>
#include <string>

namespace tovarel {

enum class OutputJob { Convert, Soundtrack };

// Where a source's outputs go, decided once for it before any of its work: the base path (folder
// and name) or why there is none.
struct OutputPlace {
    std::optional<std::string> base;
    Failure failure;
};

// The folder a source's outputs go to, decided by the same probe the jobs relied on: beside the
// source (or an archive's member's archive) when a file can be created there, else in the
// kind's folder of the documents ("SWF_MP3_Files", "FLV_MP3_Files"); or in the folder the user
// named. `job` says which names the probe takes.
struct PlaceOf {
    std::string name;         // the source's file name (an archive member's own)
    std::string besideFolder; // the source's folder, or its archive's
    std::string innerFolder;  // for an archive's member: the archive's name and the member's folders
    std::string outputFolder; // --out DIR (and the tree below it), or empty
};
OutputPlace decideOutputPlace(SourceKind kind, OutputJob job, const PlaceOf& place);
// The place of a file on disk, by the default rule.
PlaceOf placeOfFile(const std::string& path);

// Writes the sounds of the source read from `input` (the file, or an archive member's bytes) as
// `request` says. On failure nothing the job wrote is left.
JobResult convertSource(const std::string& input, SourceKind kind, const ConversionRequest& request, Progress& progress);
// The source's header and the sounds a conversion would produce; nothing is written.
JobResult listSource(const std::string& input, SourceKind kind, Progress& progress);
// The source's soundtrack, as it was heard, in one file.
JobResult renderSoundtrack(const std::string& input, SourceKind kind, const ConversionRequest& request, Progress& progress);
// What the source's header says, read alone (an SWF movie's header, an FLV clip's version); none,
// with `failure`, when the file is not a readable source of that kind.
std::optional<SourceFacts> probeSource(const std::string& path, SourceKind kind, Failure& failure);

} // namespace tovarel
