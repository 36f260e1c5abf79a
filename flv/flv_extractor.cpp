// The FLV facade.
#include "flv/flv_extractor.h"

#include "core/numbered_output_names.h"
#include "core/output_folder.h"
#include "flv/flv_conversion.h"
#include "flv/flv_track.h"

namespace tovarel {

// Every job starts from an empty result, so the accessors never show a track or failure left over
// from an earlier call.
void FlvExtractor::reset() { result_ = JobResult{}; }

const SoundElement& FlvExtractor::track() const {
    // With no sound, the accessors get this default element, which lives as long as the program,
    // so the returned reference stays valid.
    static const SoundElement none;
    return result_.sounds.empty() ? none : result_.sounds.front().element;
}

bool FlvExtractor::load(const std::string& path, bool headerOnly) {
    reset();
    result_.facts.kind = SourceKind::Flv;
    FlvClip clip;
    // Only a full load keeps the file open inside the clip. Either way the clip ends with this
    // call, so load keeps just the version or the failure.
    if (!clip.open(path, !headerOnly)) {
        result_.failure = clip.failure();
        return false;
    }
    result_.facts.version = clip.version();
    return true;
}

bool FlvExtractor::extract(const std::string& path, bool toMp3, Progress& progress) {
    reset();
    ConversionRequest request;
    request.toMp3 = toMp3;
    request.keepTiming = keepTiming_;
    // The name comes from the output name when one was set, else from the source path. Candidate
    // bases are checked for a free numbered name with the .mp3 extension.
    request.outputBase = outputBase(outputName_.empty() ? path : outputName_, outputFolder_, kFlvOutputFolderName,
                                    [](const std::string& candidate) { return firstFreeNumberedName(candidate, ".mp3"); });
    // The job still runs with no base: the failure travels in the request, and convertFlv reports
    // it.
    if (!request.outputBase)
        request.placeFailure = failureOf(FailureKind::CannotCreateOutput, "cannot create files in the output folder " + outputFolder_);
    result_ = convertFlv(path, request, progress);
    return result_.succeeded();
}

bool FlvExtractor::catalogue(const std::string& path, Progress& progress) {
    reset();
    result_ = listFlv(path, progress);
    return result_.succeeded();
}

} // namespace tovarel
