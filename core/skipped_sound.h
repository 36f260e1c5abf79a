// A sound a movie holds that no file was made of, and why. Listings and reports name every one,
// so that no sound goes missing without a word.
#pragma once

#include "core/failure.h"
#include "core/sound_format.h"
#include "core/sound_origin.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tovarel {

enum class SkipReason {
    UnsupportedFormat, // stored in a format no decoder here reads
    ShorterThanFields, // the tag ends inside its fixed fields
    BlocksWithoutHead, // stream blocks with no stream head before them: their format is unknown
    CannotCreateFile,  // the sound's file could not be created
    NoDecoder,         // the decoding library, which decodes this format, could not be started
    DecodingFailed,    // the decoding library failed on its data
    ShorterThanOneSample, // its data holds less than one whole sample: there is nothing to hear
};

struct SkippedSound {
    SoundRole role = SoundRole::Event;
    std::uint16_t id = 0;       // the DefineSound's sound id (event sounds)
    std::uint16_t timeline = 0; // 0 for the main timeline (and an FLV track), else the sprite's id
    std::optional<SoundFormat> format;
    SkipReason reason = SkipReason::UnsupportedFormat;
    int systemError = 0; // why a file could not be created

    bool operator==(const SkippedSound&) const = default;
};

// Why, in a few words: "format 15 (device-specific)", "shorter than its fields".
std::string skipReasonText(const SkippedSound& sound);
// Where and why: "format 15 (device-specific) in stream of sprite 12", "DefineSound 7 shorter than
// its fields", "blocks without a stream head in the main timeline", "the audio track: shorter than
// one sample".
std::string describeSkipped(const SkippedSound& sound);
// "2 sounds skipped: A; B", or empty when nothing was skipped.
std::string skippedSummary(const std::vector<SkippedSound>& sounds);
// The kind of failure a source whose sounds were all skipped has, by the first one's reason.
FailureKind failureKindOf(SkipReason reason);

} // namespace tovarel
