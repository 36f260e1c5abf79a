// The SWF facade: loading, listing and converting a movie by its parts.
#include "swf/swf_extractor.h"

#include "core/output_folder.h"
#include "swf/output_names.h"
#include "swf/swf_conversion.h"

#include <cerrno>

namespace tovarel {
// Empties the image and every result of the last job; the output folder, output name, timing and
// export-name settings stay for later files.
void SwfExtractor::reset() {
    image_.release();
    basePath_.clear();
    elements_.clear();
    origins_.clear();
    skipped_.clear();
    symbolNames_.clear();
    failure_ = {};
    facts_ = {};
}

// An empty path is refused before any load; the header-only load chooses no output base, and
// `info` is assigned only once the load succeeds.
bool SwfExtractor::probe(const std::string& path, SwfMovieInfo& info) {
    if (path.empty() || !load(path, true))
        return false;
    info = image_.movie();
    return true;
}

bool SwfExtractor::loadImage(const std::string& path) { return loadFacts(path, false); }

// The header facts are copied only after a successful load, so a failed load leaves `facts_` as it
// was.
bool SwfExtractor::loadFacts(const std::string& path, bool headerOnly) {
    if (!image_.load(path, headerOnly))
        return false;
    facts_.movie = image_.movie();
    facts_.version = image_.movie().version;
    facts_.compression = image_.compression();
    facts_.frameRateFixed = image_.frameRateFixed();
    return true;
}

bool SwfExtractor::load(const std::string& path, bool headerOnly) {
    if (!loadFacts(path, headerOnly))
        return false;
    // In header-only mode no output base is chosen; otherwise it is named after `outputName_` when
    // set, else after `path`.
    return headerOnly || prepareOutputBase(outputName_.empty() ? path : outputName_);
}

bool SwfExtractor::prepareOutputBase(const std::string& path) {
    std::int32_t number = 1;
    // One counter serves every candidate base, and each candidate is tried as an ".mp3" numbered
    // name through `nextFreeSwfOutputName`.
    const auto base = outputBase(path, outputFolder_, kSwfOutputFolderName, [&number](const std::string& candidate) {
        return nextFreeSwfOutputName(candidate, number, ".mp3");
    });
    // On failure `basePath_` keeps its old value and only `failure_` changes.
    if (!base) {
        failure_ = failureOf(FailureKind::CannotCreateOutput, "cannot create files in the output folder " + outputFolder_);
        return false;
    }
    basePath_ = *base;
    return true;
}

// Appends rather than replaces, so `reset` must come first; `origins_` is kept in step with
// `elements_`, one entry per produced sound.
void SwfExtractor::takeResult(JobResult result) {
    facts_ = result.facts;
    failure_ = std::move(result.failure);
    for (const ProducedSound& sound : result.sounds) {
        elements_.push_back(sound.element);
        const SoundOrigin& origin = sound.origin;
        origins_.push_back(SwfSoundOrigin{origin.role == SoundRole::Stream, origin.id, origin.timeline, origin.format,
                                          origin.blocks, origin.firstFrame});
    }
    skipped_ = std::move(result.skipped);
    symbolNames_ = std::move(result.names);
}

bool SwfExtractor::extract(const std::string& path, bool toMp3, Progress& progress) {
    reset();
    ConversionRequest request;
    request.toMp3 = toMp3;
    request.keepTiming = keepTiming_;
    request.exportNames = exportNames_;
    // A base that cannot be placed does not end the call here: its failure goes into the request,
    // and `convertSwf` reports it after loading the movie, so the movie's facts are still filled.
    if (prepareOutputBase(outputName_.empty() ? path : outputName_))
        request.outputBase = basePath_;
    else
        request.placeFailure = failure_;
    JobResult result = convertSwf(path, request, progress);
    // Read before `result` is moved away.
    const bool succeeded = result.succeeded();
    takeResult(std::move(result));
    return succeeded;
}

// Chooses no output base, since listing writes nothing.
bool SwfExtractor::catalogue(const std::string& path, Progress& progress) {
    reset();
    JobResult result = listSwf(path, progress);
    const bool succeeded = result.succeeded();
    takeResult(std::move(result));
    return succeeded;
}

} // namespace tovarel
