// Writing a mixed soundtrack under its own name: "<base>_soundtrack.wav" (44.1 kHz, 16-bit
// stereo), ".flac" or ".mp3" (128 kbps joint stereo, bare frames), the first free name taken; the
// mix goes straight into the WAV writer, the FLAC encoder or the MP3 encoder.
#pragma once

#include "audio/soundtrack_mixer.h"
#include "core/failure.h"
#include "core/file_type.h"
#include "core/output_format.h"
#include "core/progress.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tovarel {

inline constexpr std::string_view kMixingSoundtrack = "Mixing soundtrack...";

struct SoundtrackFile {
    std::string path;
    std::uint64_t sampleCount = 0; // frames at 44.1 kHz
};

// Mixes `schedule` and writes it beside `base`. On failure nothing is left behind and `failure`
// says why.
bool writeSoundtrack(const SoundtrackSchedule& schedule, const std::function<const PreparedSound*(const SoundCue&)>& soundOf,
                     const std::string& base, const OutputOptions& output, Progress& progress, SoundtrackFile& file, Failure& failure);

// The type of a soundtrack's file for the target: MP3, WAV, or FLAC for the lossless targets.
FileType soundtrackFileType(OutputFormat format);

// "<base>_soundtrack" and the extension: the first free name.
std::string freeSoundtrackName(const std::string& base, OutputFormat format);

} // namespace tovarel
