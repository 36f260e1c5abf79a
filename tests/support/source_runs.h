// The engine's jobs run on a file the way the programs run them: the output place decided by the
// usual rule first (beside the file, or under a named folder), then the job.
#pragma once

#include "core/job_result.h"
#include "core/progress.h"
#include "core/source_kind.h"

#include <optional>
#include <string>
#include <vector>

namespace tovarel::testing {

struct RunSettings {
    OutputOptions output;
    bool keepTiming = false;
    bool exportNames = false;
    std::string outputFolder; // the outputs go here instead of beside the file
    std::string outputName;   // the outputs are named after this file name instead of the file read
    std::optional<SourceKind> kind; // by the file's extension when none (".flv" or else an SWF movie)
};

JobResult convertFile(const std::string& path, const RunSettings& settings, Progress& progress);
JobResult convertFile(const std::string& path, bool toMp3, Progress& progress);
JobResult listFile(const std::string& path, Progress& progress, std::optional<SourceKind> kind = std::nullopt);

// The one sound of a result (an FLV clip's track), or an empty one when it has none.
ProducedSound trackOf(const JobResult& result);

// The files a conversion made, in its order.
std::vector<std::string> outputPaths(const JobResult& result);

} // namespace tovarel::testing
