// What a skipped sound is called in reports.
#include "core/skipped_sound.h"

#include <cstring>

namespace tovarel {
namespace {

std::string timelineOf(const SkippedSound& sound) {
    // Timeline 0 stands for the main timeline; any other number is named as a sprite id.
    return sound.timeline == 0 ? "the main timeline" : "sprite " + std::to_string(sound.timeline);
}

std::string placeOf(const SkippedSound& sound) {
    switch (sound.role) {
    case SoundRole::Event: return "DefineSound " + std::to_string(sound.id);
    case SoundRole::Stream: return "stream of " + timelineOf(sound);
    case SoundRole::Track: return "the audio track";
    }
    // Reached only for a role outside the enumerators, which the switch does not cover.
    return "a sound";
}

} // namespace

std::string skipReasonText(const SkippedSound& sound) {
    switch (sound.reason) {
    case SkipReason::UnsupportedFormat: {
        // A skip recorded without a format is reported as DeviceSpecific, which keeps the text
        // well-formed.
        const SoundFormat format = sound.format.value_or(SoundFormat::DeviceSpecific);
        return "format " + std::to_string(codeOf(format)) + " (" + std::string(soundFormatName(format)) + ")";
    }
    case SkipReason::ShorterThanFields: return "shorter than its fields";
    case SkipReason::BlocksWithoutHead: return "blocks without a stream head";
    case SkipReason::NoDecoder: return "no decoder for its format could be started";
    case SkipReason::DecodingFailed: return "its data could not be decoded";
    case SkipReason::ShorterThanOneSample: return "shorter than one sample";
    case SkipReason::CannotCreateFile:
        // An error of 0 leaves out the suffix; otherwise the text from strerror follows a colon.
        return std::string("its file cannot be created") +
               (sound.systemError != 0 ? std::string(": ") + std::strerror(sound.systemError) : std::string());
    }
    return "unknown reason";
}

std::string describeSkipped(const SkippedSound& sound) {
    // Chooses the sentence shape per reason: format skips read "format N (name) in DefineSound 5",
    // damaged stream heads name the timeline, and failures after parsing lead with the place.
    switch (sound.reason) {
    case SkipReason::UnsupportedFormat: return skipReasonText(sound) + " in " + placeOf(sound);
    case SkipReason::ShorterThanFields:
        return (sound.role == SoundRole::Stream ? "stream head of " + timelineOf(sound) : placeOf(sound)) + " " +
               skipReasonText(sound);
    case SkipReason::BlocksWithoutHead: return skipReasonText(sound) + " in " + timelineOf(sound);
    case SkipReason::CannotCreateFile:
    case SkipReason::NoDecoder:
    case SkipReason::DecodingFailed:
    case SkipReason::ShorterThanOneSample: return placeOf(sound) + ": " + skipReasonText(sound);
    }
    return placeOf(sound) + ": " + skipReasonText(sound);
}

// Groups reasons into the broader failure kinds the reports count; an out-of-range reason is
// treated as Damaged.
FailureKind failureKindOf(SkipReason reason) {
    switch (reason) {
    case SkipReason::UnsupportedFormat: return FailureKind::UnsupportedSound;
    case SkipReason::ShorterThanFields:
    case SkipReason::BlocksWithoutHead: return FailureKind::Damaged;
    case SkipReason::CannotCreateFile: return FailureKind::CannotCreateOutput;
    case SkipReason::NoDecoder:
    case SkipReason::DecodingFailed: return FailureKind::DecodingFailed;
    case SkipReason::ShorterThanOneSample: return FailureKind::NoSound;
    }
    return FailureKind::Damaged;
}

std::string skippedSummary(const std::vector<SkippedSound>& sounds) {
    // No skipped sounds give an empty string rather than a sentence.
    if (sounds.empty())
        return {};
    std::string text = sounds.size() == 1 ? "1 sound skipped: " : std::to_string(sounds.size()) + " sounds skipped: ";
    // Descriptions are joined with "; ", for example "2 sounds skipped: DefineSound 3: shorter
    // than one sample; stream of sprite 7 shorter than its fields".
    for (std::size_t i = 0; i < sounds.size(); ++i)
        text += (i == 0 ? "" : "; ") + describeSkipped(sounds[i]);
    return text;
}

} // namespace tovarel
