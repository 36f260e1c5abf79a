// Engine jobs on a file, placed as the programs place them.
#include "tests/support/source_runs.h"

#include "engine/source_jobs.h"

namespace tovarel::testing {
namespace {

// An explicit kind wins; otherwise the name decides, and a name that sourceKindOfName does not
// recognise is read as SWF.
SourceKind kindOf(const std::string& path, std::optional<SourceKind> kind) {
    return kind ? *kind : sourceKindOfName(path).value_or(SourceKind::Swf);
}

} // namespace

JobResult convertFile(const std::string& path, const RunSettings& settings, Progress& progress) {
    const SourceKind kind = kindOf(path, settings.kind);
    // Starts from the file's own place; outputName replaces only the name, while outputFolder is
    // always copied, even when empty.
    PlaceOf place = placeOfFile(path);
    if (!settings.outputName.empty())
        place.name = settings.outputName;
    place.outputFolder = settings.outputFolder;
    // The place is decided before converting, and a placing failure is handed on in
    // request.placeFailure instead of stopping here.
    const OutputPlace decided = decideOutputPlace(kind, OutputJob::Convert, place);
    ConversionRequest request;
    request.output = settings.output;
    request.keepTiming = settings.keepTiming;
    request.exportNames = settings.exportNames;
    request.outputBase = decided.base;
    request.placeFailure = decided.failure;
    return convertSource(path, kind, request, progress);
}

JobResult convertFile(const std::string& path, bool toMp3, Progress& progress) {
    RunSettings settings;
    // Only the output format is chosen; every other setting keeps its default.
    settings.output.format = toMp3 ? OutputFormat::Mp3 : OutputFormat::Wav;
    return convertFile(path, settings, progress);
}

JobResult listFile(const std::string& path, Progress& progress, std::optional<SourceKind> kind) {
    return listSource(path, kindOf(path, kind), progress);
}

// The first sound, or a default-constructed ProducedSound when the result has none.
ProducedSound trackOf(const JobResult& result) { return result.sounds.empty() ? ProducedSound{} : result.sounds.front(); }

std::vector<std::string> outputPaths(const JobResult& result) {
    // One path per produced sound, in the result's order.
    std::vector<std::string> paths;
    for (const ProducedSound& sound : result.sounds)
        paths.push_back(sound.element.path);
    return paths;
}

} // namespace tovarel::testing
