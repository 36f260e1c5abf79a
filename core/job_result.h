// What a job on a source gives, whatever the source: converting its sounds, listing them, or
// rendering its soundtrack. The command line and the desktop program read this one record.
#pragma once

#include "core/failure.h"
#include "core/output_format.h"
#include "core/skipped_sound.h"
#include "core/sound_element.h"
#include "core/sound_origin.h"
#include "core/soundtrack_schedule.h"
#include "core/source_kind.h"
#include "core/swf_movie_info.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tovarel {

// A sound the job produced (or, listing, found): its file (or what the source declares of it) and
// where it came from.
struct ProducedSound {
    SoundElement element;
    SoundOrigin origin;
    // Where its file cannot hold exactly what the source plays (gapless): why.
    std::string note = {};

    bool operator==(const ProducedSound&) const = default;
};

// A stretch of the source that could not be read as what it should hold and was passed over.
struct DamagedStretch {
    std::uint64_t offset = 0; // where it starts, from the start of the file
    std::uint64_t length = 0; // its bytes

    bool operator==(const DamagedStretch&) const = default;
};

// "a damaged stretch of 232 KiB at offset 1024 was passed over", or for several "3 damaged
// stretches were passed over: ...".
std::string damagedSummary(const std::vector<DamagedStretch>& stretches);

// What the source's header says.
struct SourceFacts {
    SourceKind kind = SourceKind::Swf;
    std::uint16_t version = 0;
    // SWF movies: the movie header, how the body is stored and the 8.8 frame rate.
    SwfMovieInfo movie;
    SwfCompression compression = SwfCompression::None;
    std::uint16_t frameRateFixed = 0;
};

// A soundtrack that was written.
struct SoundtrackFacts {
    std::string path;
    std::uint64_t sampleCount = 0; // frames at 44.1 kHz
    std::vector<SoundCue> cues;    // every sound instance placed, by start
    bool truncated = false;        // the movie placed more than a soundtrack holds: the first ones are in it
    // The event sounds the movie holds that no frame starts (scripts or buttons may start them).
    std::vector<std::uint16_t> unplayed;
    std::uint32_t frameCount = 0; // the main timeline's frames, for a ruler
    // Script calls the movie makes that are not understood here (their sounds may be missing),
    // and a few of their names.
    std::size_t scriptCallsNotUnderstood = 0;
    // Stops of the main timeline that wait for a click, played on past.
    std::uint32_t waitsPlayedOn = 0;
    std::vector<std::string> notUnderstood;
};

struct JobResult {
    SourceFacts facts;
    Failure failure; // kind None when the job succeeded
    // In the order the source completes them (an SWF stream when its timeline ends it).
    std::vector<ProducedSound> sounds;
    std::vector<SkippedSound> skipped;
    std::vector<DamagedStretch> damaged;
    std::map<std::uint16_t, std::string> names; // the export and class names of the movie's characters
    std::optional<SoundtrackFacts> soundtrack;

    bool succeeded() const { return !failure; }
    bool cancelled() const { return failure.kind == FailureKind::Cancelled; }
    // The produced sounds' elements, in order.
    std::vector<SoundElement> elements() const;
    // "movie_003.mp3: <its note>" for each produced sound that has a note.
    std::vector<std::string> soundNotes() const;
};

// How a conversion writes a source's sounds.
struct ConversionRequest {
    OutputOptions output;
    bool keepTiming = false;  // stream sounds and tracks keep their gaps as silence
    bool exportNames = false; // event sounds a movie exports are named after it
    // The outputs' base path (folder and name, without number and extension), decided once for
    // the source; none when no folder could take them (`placeFailure` says why).
    std::optional<std::string> outputBase;
    Failure placeFailure;
    // The source's name as the user knows it (an archive member's own), for tags; the file name
    // of the path converted when empty.
    std::string sourceName;
    // How long a soundtrack goes on when the movie holds or loops by script, in seconds from its
    // start (one pass of the main timeline always plays whole).
    double soundtrackSeconds = 120;
};

} // namespace tovarel
