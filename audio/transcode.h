// The transcoding pipeline: any decodable audio file to an MP3 file (bitrate and rate chosen from
// the source's rate) or to a 16-bit WAV file, with progress and cancellation.
#pragma once

#include "core/progress.h"

#include <string>
#include <string_view>

namespace tovarel {

inline constexpr std::string_view kConvertingToMp3 = "Converting to MP3...";
inline constexpr std::string_view kConvertingToWav = "Converting to WAV...";

// MP3 parameters for a source rate: output rate, bitrate and LAME channel mode (1 joint stereo,
// 3 mono).
struct Mp3Settings {
    int outputRate;
    int kbps;
    int mode;
    bool operator==(const Mp3Settings&) const = default;
};
Mp3Settings mp3SettingsFor(int sourceRate, int channels);

// Converts `sourcePath` to the new file `targetPath` (never replacing an existing file). True only
// when the whole source was consumed and every byte written; otherwise `targetPath` does not exist
// afterwards (cancelled, encoder or write failure). `outSampleRate`, when given, receives the
// rate of the produced MP3 stream.
bool convertToMp3(const std::string& sourcePath, const std::string& targetPath, int* outSampleRate, Progress& progress);
bool convertToWav(const std::string& sourcePath, const std::string& targetPath, Progress& progress);

} // namespace tovarel
