// The transcoding pipeline: any decodable audio file to an MP3 file (bitrate and rate chosen from
// the source's rate) or to a 16-bit WAV file, with progress and cancellation.
#pragma once

#include "audio/mp3_encoding.h"
#include "audio/sound_writer.h"
#include "core/progress.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tovarel {



// How a conversion ended; every outcome but Done leaves no target file behind.
enum class TranscodeOutcome {
    Done,
    LibraryUnavailable, // the decoding library cannot be started
    SourceUnreadable, // the source does not open as audio
    ReadFailed,       // the source could not be read to its end (an I/O error, damage decoding cannot pass)
    TargetNotCreated, // the target name could not be created (taken, or the folder refuses)
    EncoderFailed,    // the encoder rejected its parameters or the data
    WriteFailed,      // the disk refused bytes of the target (full disk, I/O error)
    Cancelled,
};

// Converts `sourcePath` to the new file `targetPath` (never replacing an existing file). Done only
// when the whole source was read, up to its end, and every byte written. `outSampleRate`, when
// given, receives the rate of the produced MP3 stream.
TranscodeOutcome transcodeToMp3(const std::string& sourcePath, const std::string& targetPath, int* outSampleRate,
                                Progress& progress);
TranscodeOutcome transcodeToWav(const std::string& sourcePath, const std::string& targetPath, Progress& progress);

// Silence put into a decoded stream: `samples` frames before its frame `at`, both counted at
// `rate` (the stream's own rate when it decodes at another, as HE-AAC does, scales them).
struct SilenceGap {
    std::uint64_t at = 0;
    std::uint64_t samples = 0;
    std::uint32_t rate = 0;
};

// What a conversion under a free name produced, or what the system said when it failed.
struct TranscodeReport {
    std::string target;  // the name used
    int sampleRate = 0;  // of the produced MP3 stream
    int systemError = 0; // errno of a failed creation or write, when the system gave one
};

// Converts to MP3 (`toMp3`) or WAV under the first free name `nextName` gives; when another
// program takes that name first, the next one is tried. `gaps` (by place) become silence.
TranscodeOutcome transcodeToFreeName(const std::string& sourcePath, bool toMp3,
                                     const std::function<std::string()>& nextName, TranscodeReport& report,
                                     Progress& progress, const std::vector<SilenceGap>& gaps = {});

// The same, answering only whether the conversion succeeded.
inline bool convertToMp3(const std::string& sourcePath, const std::string& targetPath, int* outSampleRate,
                         Progress& progress) {
    return transcodeToMp3(sourcePath, targetPath, outSampleRate, progress) == TranscodeOutcome::Done;
}
inline bool convertToWav(const std::string& sourcePath, const std::string& targetPath, Progress& progress) {
    return transcodeToWav(sourcePath, targetPath, progress) == TranscodeOutcome::Done;
}

} // namespace tovarel
