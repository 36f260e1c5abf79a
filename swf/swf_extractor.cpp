// The SWF facade: loading, listing and converting a movie by its parts.
#include "swf/swf_extractor.h"

#include "swf/symbol_names.h"

#include "audio/audio_library.h"
#include "audio/sound_file_facts.h"
#include "audio/transcode.h"
#include "core/numbered_output_names.h"
#include "core/output_folder.h"
#include "platform/file_system.h"
#include "swf/output_names.h"
#include "swf/swf_sound_writer.h"
#include "swf/swf_tag_walker.h"

#include <cerrno>

namespace tovarel {
namespace {

constexpr const char* kLoadingSwf = "Loading SWF...";
constexpr const char* kDecodingSwf = "Decoding SWF...";

} // namespace

void SwfExtractor::reset() {
    image_.release();
    basePath_.clear();
    elements_.clear();
    origins_.clear();
    skipped_.clear();
    symbolNames_.clear();
    failure_ = {};
}

bool SwfExtractor::probe(const std::string& path, SwfMovieInfo& info) {
    if (path.empty() || !load(path, true))
        return false;
    info = image_.movie();
    return true;
}

bool SwfExtractor::loadImage(const std::string& path) { return image_.load(path, false); }

bool SwfExtractor::load(const std::string& path, bool headerOnly) {
    if (!image_.load(path, headerOnly))
        return false;
    return headerOnly || prepareOutputBase(outputName_.empty() ? path : outputName_);
}

bool SwfExtractor::prepareOutputBase(const std::string& path) {
    std::int32_t number = 1;
    const auto base = outputBase(path, outputFolder_, kSwfOutputFolderName, [&number](const std::string& candidate) {
        return nextFreeSwfOutputName(candidate, number, ".mp3");
    });
    if (!base) {
        failure_ = failureOf(FailureKind::CannotCreateOutput, "cannot create files in the output folder " + outputFolder_);
        return false;
    }
    basePath_ = *base;
    return true;
}

void SwfExtractor::writeSounds(SoundOutput& output, Progress& progress) {
    SwfSoundWriter writer(output, basePath_);
    if (keepTiming_)
        writer.keepTiming(image_.frameRateFixed());
    if (exportNames_ && output.keeps()) {
        // Names come after the sounds they name: a first walk gathers them.
        NullProgress quiet;
        writer.nameEventSounds(tovarel::symbolNames(image_, quiet));
    }
    walkSwfTags(image_, writer, progress);
    writer.closeStream();
    elements_ = std::move(writer.elements());
    origins_ = std::move(writer.origins());
    skipped_ = std::move(writer.skipped());
    symbolNames_ = std::move(writer.symbolNames());
}

bool SwfExtractor::extract(const std::string& path, bool toMp3, Progress& progress) {
    reset();
    progress.resetPhase();
    progress.setStatus(kLoadingSwf);
    if (!load(path, false)) {
        if (!failure_)
            failure_ = swfLoadFailure(image_.error(), image_.systemError());
        return false;
    }
    progress.beginPhase(image_.length(), kDecodingSwf);

    SoundOutput output;
    writeSounds(output, progress);
    const bool changed = image_.changed();
    image_.releaseBytes(); // the sounds are out: the image is not needed any more
    if (changed)
        return abandon(swfLoadFailure(SwfLoadError::ChangedWhileRead, 0));
    const bool transcoded = !progress.cancelled() && !output.storage().failed && transcodeElements(toMp3, output, progress);
    if (progress.cancelled())
        return abandon(failureOf(FailureKind::Cancelled, "cancelled"));
    if (output.storage().failed)
        return abandon(failureOf(FailureKind::WriteFailed, "cannot write the sounds", output.storage().error));
    if (!transcoded)
        return abandon(failure_); // the decoding library could not be started
    renameSingleSound();
    // A movie whose every sound was skipped did not convert: it says why.
    if (elements_.empty() && !skipped_.empty()) {
        failure_ = failureOf(failureKindOf(skipped_.front().reason), "no sound could be converted: " + skippedSummary(skipped_));
        return false;
    }
    return true;
}

bool SwfExtractor::catalogue(const std::string& path, Progress& progress) {
    reset();
    if (!loadImage(path)) {
        failure_ = swfLoadFailure(image_.error(), image_.systemError());
        return false;
    }
    SoundOutput listing = SoundOutput::listing();
    writeSounds(listing, progress);
    if (image_.changed())
        return abandon(swfLoadFailure(SwfLoadError::ChangedWhileRead, 0));
    if (progress.cancelled())
        return abandon(failureOf(FailureKind::Cancelled, "cancelled"));
    return true;
}

bool SwfExtractor::abandon(Failure failure) {
    for (const SoundElement& element : elements_) {
        if (element.written)
            platform::removeFile(element.path);
    }
    elements_.clear();
    origins_.clear();
    skipped_.clear();
    symbolNames_.clear();
    failure_ = std::move(failure);
    return false;
}

namespace {

// Each element tells what its file really holds: a sound whose rate changes on the way to MP3
// (5512 Hz PCM becomes 11025 Hz MP3) has another sample count than its tag, and an MP3 tag may
// count fewer samples than its frames hold.
void takeFileFacts(SoundElement& element, const std::optional<SoundFileFacts>& facts) {
    if (!facts)
        return;
    element.sampleRate = facts->sampleRate;
    element.bitsPerSample = facts->bitsPerSample;
    element.channels = facts->channels;
    element.sampleCount = facts->sampleCount;
}

} // namespace

bool SwfExtractor::transcodeElements(bool toMp3, SoundOutput& output, Progress& progress) {
    std::int32_t nextNumber = 1;
    const char* extension = toMp3 ? ".mp3" : ".wav";
    for (std::size_t i = 0; i < elements_.size(); ++i) {
        SoundElement& element = elements_[i];
        if (!element.written || (element.isMp3 != 0) == toMp3)
            continue;
        std::function<std::string()> nextName = [&] { return nextFreeSwfOutputName(basePath_, nextNumber, extension); };
        if (const std::string* name = exportedNameOf(i)) {
            // The converted file keeps the movie's name for the sound; its number is used up as
            // the extracted file's was, so that the others keep theirs.
            nextFreeSwfOutputName(basePath_, nextNumber, extension);
            nextName = [base = exportedSoundBase(basePath_, *name), extension] { return firstFreeNumberedName(base, extension); };
        }
        TranscodeReport report;
        const TranscodeOutcome outcome = transcodeToFreeName(element.path, toMp3, nextName, report, progress);
        if (outcome == TranscodeOutcome::Done) {
            platform::removeFile(element.path);
            element.path = report.target;
            element.isMp3 = toMp3 ? 1 : 0;
            element.bitsPerSample = 16; // what both targets hold; the file's own facts follow
            if (toMp3)
                element.sampleRate = static_cast<std::uint32_t>(report.sampleRate);
            takeFileFacts(element, decodeSoundFileFacts(report.target));
        } else if (outcome == TranscodeOutcome::Cancelled || progress.cancelled()) {
            return false;
        } else if (outcome == TranscodeOutcome::WriteFailed) {
            output.noteStorage(report.systemError); // no errno: an I/O error
            return false;
        } else if (outcome == TranscodeOutcome::LibraryUnavailable) {
            failure_ = failureOf(FailureKind::DecodingFailed, std::string(kAudioLibraryFailureText));
            return false;
        }
        // Any other failure keeps the extracted file: the sound stays in the type it was stored in.
    }
    return true;
}

const std::string* SwfExtractor::exportedNameOf(std::size_t element) const {
    if (!exportNames_ || element >= origins_.size() || origins_[element].stream)
        return nullptr;
    const auto name = symbolNames_.find(origins_[element].id);
    return name == symbolNames_.end() ? nullptr : &name->second;
}

void SwfExtractor::renameSingleSound() {
    if (elements_.size() != 1 || !elements_.front().written)
        return;
    std::string& path = elements_.front().path;
    constexpr std::string_view kFirstNumber = "_001";
    constexpr std::size_t kExtensionLength = 4; // ".mp3", ".wav"
    if (path.size() < kFirstNumber.size() + kExtensionLength ||
        path.compare(path.size() - kExtensionLength - kFirstNumber.size(), kFirstNumber.size(), kFirstNumber) != 0)
        return;
    std::string bare = path;
    bare.erase(path.size() - kExtensionLength - kFirstNumber.size(), kFirstNumber.size());
    // Never replaces a file of that name, even one created a moment ago by someone else.
    if (!platform::fileExists(bare) && platform::renameNoReplace(path, bare))
        path = bare;
}

} // namespace tovarel
