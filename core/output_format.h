// What a conversion makes of a source's sounds: the type of its files, and what goes into them
// beyond the sound.
#pragma once

#include <optional>
#include <string_view>

namespace tovarel {

enum class OutputFormat {
    Mp3,    // MP3 sound copied, every other sound encoded to MP3
    Wav,    // every sound decoded into WAV
    Flac,   // every sound decoded into FLAC
    Native, // every sound in the codec it is stored in: MP3 copied, AAC into MP4, Speex into Ogg,
            // the codecs without a container of their own decoded into FLAC
};

// "mp3", "wav", "flac", "native", as the command line and the settings write them.
std::string_view nameOf(OutputFormat format);
std::optional<OutputFormat> outputFormatNamed(std::string_view name);

struct OutputOptions {
    OutputFormat format = OutputFormat::Mp3;
    // Every file holds exactly the sound the movie plays: MP3 files say where it starts and ends,
    // decoded MP3 is cut to that range.
    bool gapless = false;
    // Files say where they came from (title, album, track, comment).
    bool tags = false;

    bool operator==(const OutputOptions&) const = default;
};

} // namespace tovarel
