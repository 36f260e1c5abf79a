// The jobs on an SWF movie.
#include "swf/swf_conversion.h"

#include "audio/audio_library.h"
#include "audio/sound_writer.h"
#include "core/numbered_output_names.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "swf/output_names.h"
#include "swf/swf_catalogue.h"
#include "swf/swf_image.h"
#include "swf/swf_sound_reading.h"
#include "swf/swf_tag_walker.h"

#include <algorithm>
#include <memory>
#include <variant>

namespace tovarel {
namespace {

constexpr std::string_view kLoadingSwf = "Loading SWF...";
constexpr std::string_view kDecodingSwf = "Decoding SWF...";

SourceFacts factsOf(const SwfImage& image) {
    SourceFacts facts;
    facts.kind = SourceKind::Swf;
    facts.movie = image.movie();
    facts.version = image.movie().version;
    facts.compression = image.compression();
    facts.frameRateFixed = image.frameRateFixed();
    return facts;
}

// An outcome and its place among the movie's outcomes.
struct Outcome {
    std::size_t place = 0;
    std::variant<ProducedSound, SkippedSound> what;
};

// The outcomes in the order the movie completes its sounds.
void takeOutcomes(std::vector<Outcome> outcomes, const std::vector<PlacedSkip>& skipped, JobResult& result) {
    for (const PlacedSkip& skip : skipped)
        outcomes.push_back({skip.place, skip.sound});
    std::stable_sort(outcomes.begin(), outcomes.end(), [](const Outcome& a, const Outcome& b) { return a.place < b.place; });
    for (Outcome& outcome : outcomes) {
        if (auto* produced = std::get_if<ProducedSound>(&outcome.what))
            result.sounds.push_back(std::move(*produced));
        else
            result.skipped.push_back(std::get<SkippedSound>(outcome.what));
    }
}

// The names of one sound's file: "<base>_<number>" with the next free number, or the name the
// movie exports it under; a name the sound asks for again with another extension (kept in its
// stored form) keeps its number where it can. The movie's only sound is named after the movie
// alone ("movie.mp3") where it would be number 1 and that name is free.
class SoundNames {
public:
    SoundNames(const std::string& base, std::int32_t& nextNumber, const std::string* exported, bool lone)
        : base_(base), nextNumber_(nextNumber), exported_(exported), lone_(lone) {}

    std::string next(std::string_view extension) {
        if (exported_) {
            if (!number_) { // the number is used up as it would be without the name
                nextFreeSwfOutputName(base_, nextNumber_, extension);
                number_ = nextNumber_ - 1;
            }
            return firstFreeNumberedName(exportedSoundBase(base_, *exported_), extension);
        }
        if (number_ && extension != lastExtension_) {
            lastExtension_ = extension;
            if (std::string again = named(*number_, extension); !platform::fileExists(again))
                return again;
        }
        lastExtension_ = extension;
        std::string name = nextFreeSwfOutputName(base_, nextNumber_, extension);
        number_ = nextNumber_ - 1;
        if (std::string bare = named(*number_, extension); bare != name && !platform::fileExists(bare))
            return bare;
        return name;
    }

    // The number its file took (its track).
    std::uint32_t number() const { return static_cast<std::uint32_t>(number_.value_or(0)); }

private:
    // The sound's name with `number`, or the movie's own for the lone sound's number 1.
    std::string named(std::int32_t number, std::string_view extension) const {
        return lone_ && number == 1 ? base_ + std::string(extension) : swfOutputName(base_, number, extension);
    }

    const std::string& base_;
    std::int32_t& nextNumber_;
    const std::string* exported_;
    bool lone_;
    std::optional<std::int32_t> number_;
    std::string lastExtension_;
};

// A movie of several sounds of which only one became a file: it too is named after the movie alone,
// "movie.mp3" rather than "movie_001.mp3", unless that name is taken.
void renameLoneSound(std::vector<ProducedSound>& sounds) {
    if (sounds.size() != 1 || !sounds.front().element.written)
        return;
    std::string& path = sounds.front().element.path;
    constexpr std::string_view kFirstNumber = "_001";
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < kFirstNumber.size() ||
        path.compare(dot - kFirstNumber.size(), kFirstNumber.size(), kFirstNumber) != 0)
        return;
    std::string bare = path;
    bare.erase(dot - kFirstNumber.size(), kFirstNumber.size());
    // Never replaces a file of that name, even one created a moment ago by someone else.
    if (!platform::fileExists(bare) && platform::renameNoReplace(path, bare))
        path = bare;
}

// Removes what the job wrote and says why it failed.
JobResult abandon(JobResult result, const std::vector<Outcome>& outcomes, Failure failure) {
    for (const Outcome& outcome : outcomes) {
        if (const auto* produced = std::get_if<ProducedSound>(&outcome.what); produced && produced->element.written)
            platform::removeFile(produced->element.path);
    }
    result.sounds.clear();
    result.skipped.clear();
    result.names.clear();
    result.failure = std::move(failure);
    return result;
}

// True when the sound is decoded or encoded on its way into its file, not copied.
bool converts(const SwfSound& sound, OutputFormat format) {
    const bool mp3 = sound.traits.origin.format == SoundFormat::Mp3;
    switch (format) {
    case OutputFormat::Mp3: return !mp3;
    case OutputFormat::Native: return !mp3 && sound.traits.origin.format != SoundFormat::Speex;
    default: return true;
    }
}

} // namespace

JobResult convertSwf(const std::string& path, const ConversionRequest& request, Progress& progress) {
    JobResult result;
    result.facts.kind = SourceKind::Swf;
    progress.resetPhase();
    progress.setStatus(kLoadingSwf);
    SwfImage image;
    if (!image.load(path, false)) {
        result.failure = swfLoadFailure(image.error(), image.systemError());
        return result;
    }
    result.facts = factsOf(image);
    if (!request.outputBase) {
        result.failure = request.placeFailure;
        return result;
    }
    const std::string& base = *request.outputBase;
    const std::string sourceName = request.sourceName.empty() ? std::string(platform::fileNamePart(path)) : request.sourceName;

    progress.beginPhase(image.length(), kDecodingSwf);
    SwfCatalogue catalogue(image.data());
    walkSwfTags(image, catalogue, progress);
    catalogue.closeStream();
    if (progress.cancelled()) {
        result.failure = failureOf(FailureKind::Cancelled, "cancelled");
        return result;
    }
    result.names = catalogue.symbolNames();

    // Every sound in the order its name is taken, its outcome kept for its place.
    std::uint64_t total = 0;
    bool anyConverted = false;
    std::size_t toWrite = 0;
    for (const SwfSound& sound : catalogue.sounds()) {
        total += sound.bytes;
        anyConverted = anyConverted || (!sound.numberOnly && converts(sound, request.output.format));
        toWrite += sound.numberOnly ? 0 : 1;
    }
    progress.beginPhase(total, anyConverted ? convertingCaption(request.output.format) : kDecodingSwf);
    // A number a sound gives up is taken with the extension the target writes most.
    const std::string_view extension = extensionOf(request.output.format == OutputFormat::Wav    ? FileType::Wav
                                                   : request.output.format == OutputFormat::Flac ? FileType::Flac
                                                                                                 : FileType::Mp3);
    std::int32_t nextNumber = 1;
    std::uint64_t done = 0;
    std::vector<Outcome> outcomes;
    for (const SwfSound& sound : catalogue.sounds()) {
        if (sound.numberOnly) {
            nextFreeSwfOutputName(base, nextNumber, extension); // the number is used up all the same
            continue;
        }
        const SoundOrigin& origin = sound.traits.origin;
        const bool stream = origin.role == SoundRole::Stream;
        const auto exported = request.exportNames && !stream ? result.names.find(origin.id) : result.names.end();
        SoundNames names(base, nextNumber, exported != result.names.end() ? &exported->second : nullptr, toWrite == 1);
        SoundTarget target{request.output, [&names](std::string_view ext) { return names.next(ext); }, true,
                           [&] { return soundTagsOf(origin, sourceName, names.number(), result.names); }};
        SwfPacketReader packets(image.data(), sound, done);
        std::unique_ptr<SwfStreamTiming> timing;
        if (request.keepTiming && stream)
            timing = std::make_unique<SwfStreamTiming>(sound, image.frameRateFixed());
        const WrittenSound written = writeSound(sound.traits, packets, timing.get(), target, progress);
        done += sound.bytes;

        const auto skip = [&](SkipReason reason, int systemError = 0) {
            outcomes.push_back({sound.place, SkippedSound{origin.role, origin.id, origin.timeline, origin.format, reason, systemError}});
        };
        switch (written.problem) {
        case WriteProblem::None: outcomes.push_back({sound.place, ProducedSound{written.element, origin, written.note}}); break;
        case WriteProblem::CannotCreateFile:
            if (stream) { // counted, but no file could be made
                SoundElement counted = sound.traits.declared;
                counted.written = 0;
                outcomes.push_back({sound.place, ProducedSound{counted, origin}});
            } else {
                skip(SkipReason::CannotCreateFile, written.systemError);
            }
            break;
        case WriteProblem::NoDecoder: skip(SkipReason::NoDecoder); break;
        case WriteProblem::Cancelled: return abandon(std::move(result), outcomes, failureOf(FailureKind::Cancelled, "cancelled"));
        case WriteProblem::StorageFailed:
            return abandon(std::move(result), outcomes,
                           failureOf(FailureKind::WriteFailed, "cannot write the sounds", written.systemError));
        case WriteProblem::LibraryUnavailable:
            return abandon(std::move(result), outcomes,
                           failureOf(FailureKind::DecodingFailed, std::string(kAudioLibraryFailureText)));
        default: skip(SkipReason::DecodingFailed); break;
        }
    }
    if (image.changed())
        return abandon(std::move(result), outcomes, swfLoadFailure(SwfLoadError::ChangedWhileRead, 0));
    image.releaseBytes();
    takeOutcomes(std::move(outcomes), catalogue.skipped(), result);
    renameLoneSound(result.sounds);
    // A movie whose every sound was skipped did not convert: it says why.
    if (result.sounds.empty() && !result.skipped.empty())
        result.failure = failureOf(failureKindOf(result.skipped.front().reason),
                                   "no sound could be converted: " + skippedSummary(result.skipped));
    return result;
}

JobResult listSwf(const std::string& path, Progress& progress) {
    JobResult result;
    result.facts.kind = SourceKind::Swf;
    SwfImage image;
    if (!image.load(path, false)) {
        result.failure = swfLoadFailure(image.error(), image.systemError());
        return result;
    }
    result.facts = factsOf(image);
    SwfCatalogue catalogue(image.data());
    walkSwfTags(image, catalogue, progress);
    catalogue.closeStream();
    if (image.changed()) {
        result.failure = swfLoadFailure(SwfLoadError::ChangedWhileRead, 0);
        return result;
    }
    if (progress.cancelled()) {
        result.failure = failureOf(FailureKind::Cancelled, "cancelled");
        return result;
    }
    result.names = catalogue.symbolNames();
    std::vector<Outcome> outcomes;
    for (const SwfSound& sound : catalogue.sounds()) {
        if (!sound.numberOnly)
            outcomes.push_back({sound.place, ProducedSound{sound.traits.declared, sound.traits.origin}});
    }
    takeOutcomes(std::move(outcomes), catalogue.skipped(), result);
    return result;
}

} // namespace tovarel
