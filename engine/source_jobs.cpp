// The jobs on any source.
#include "engine/source_jobs.h"

#include "audio/soundtrack_output.h"
#include "core/numbered_output_names.h"
#include "core/output_folder.h"
#include "flv/flv_conversion.h"
#include "flv/flv_soundtrack.h"
#include "flv/flv_track.h"
#include "platform/path.h"
#include "swf/output_names.h"
#include "swf/swf_conversion.h"
#include "swf/swf_image.h"
#include "swf/swf_soundtrack.h"

namespace tovarel {

// Each job picks its own probe, so the folder is chosen by asking for the very name its first
// output would take. A soundtrack job (of either kind) asks for a soundtrack name, a conversion of
// an SWF asks for its SWF numbering, and a conversion of an FLV asks for a plain numbered name.
OutputPlace decideOutputPlace(SourceKind kind, OutputJob job, const PlaceOf& place) {
    // The probe takes the first name the job would take.
    FirstFreeName firstName = [](const std::string& base) { return freeSoundtrackName(base, OutputFormat::Mp3); };
    if (job == OutputJob::Convert && kind == SourceKind::Swf) {
        firstName = [](const std::string& base) {
            // The counter is local, so every probe starts from output number 1.
            std::int32_t number = 1;
            return nextFreeSwfOutputName(base, number, ".mp3");
        };
    } else if (job == OutputJob::Convert) {
        firstName = [](const std::string& base) { return firstFreeNumberedName(base, ".mp3"); };
    }
    const OutputPlaceRequest request{place.name, place.besideFolder, place.innerFolder, place.outputFolder};
    OutputPlace decided;
    // The kind picks the folder name used in the documents when the source's own folder cannot
    // take a file. `failure` is set only when no base comes back.
    decided.base = placeOutputs(request, kind == SourceKind::Swf ? kSwfOutputFolderName : kFlvOutputFolderName, firstName);
    if (!decided.base)
        decided.failure = failureOf(FailureKind::CannotCreateOutput, "cannot create files in the output folder " + place.outputFolder);
    return decided;
}

// Only the name and the folder beside the file are set. The inner folder and the output folder
// stay empty.
PlaceOf placeOfFile(const std::string& path) {
    PlaceOf place;
    place.name = platform::fileNamePart(path);
    place.besideFolder = platform::folderPart(path);
    return place;
}

JobResult convertSource(const std::string& input, SourceKind kind, const ConversionRequest& request, Progress& progress) {
    return kind == SourceKind::Swf ? convertSwf(input, request, progress) : convertFlv(input, request, progress);
}

JobResult listSource(const std::string& input, SourceKind kind, Progress& progress) {
    return kind == SourceKind::Swf ? listSwf(input, progress) : listFlv(input, progress);
}

JobResult renderSoundtrack(const std::string& input, SourceKind kind, const ConversionRequest& request, Progress& progress) {
    return kind == SourceKind::Swf ? renderSwfSoundtrack(input, request, progress) : renderFlvSoundtrack(input, request, progress);
}

// An FLV probe fills in only the version. An SWF probe also fills in the movie's header values,
// its compression and its 8.8 frame rate.
std::optional<SourceFacts> probeSource(const std::string& path, SourceKind kind, Failure& failure) {
    SourceFacts facts;
    facts.kind = kind;
    if (kind == SourceKind::Flv) {
        FlvClip clip;
        if (!clip.open(path, false)) {
            failure = clip.failure();
            return std::nullopt;
        }
        facts.version = clip.version();
        return facts;
    }
    SwfImage image;
    if (!image.load(path, true)) {
        failure = swfLoadFailure(image.error(), image.systemError());
        return std::nullopt;
    }
    facts.movie = image.movie();
    facts.version = image.movie().version;
    facts.compression = image.compression();
    facts.frameRateFixed = image.frameRateFixed();
    return facts;
}

} // namespace tovarel
