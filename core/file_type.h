// The kinds of file a sound is written as, and what each is called.
#pragma once

#include <cstdint>
#include <string_view>

namespace tovarel {

enum class FileType : std::int32_t {
    Wav,  // PCM samples
    Mp3,  // MP3 frames, copied or encoded
    Flac, // lossless samples
    M4a,  // AAC frames in MP4
    Spx,  // Speex packets in Ogg
};

// ".wav", ".mp3", ".flac", ".m4a", ".spx"
std::string_view extensionOf(FileType type);
// The container, as the command line's JSON names it: "wav", "mp3", "flac", "mp4", "ogg".
std::string_view containerOf(FileType type);
// As a list shows it: "WAV", "MP3", "FLAC", "M4A", "SPX".
std::string_view captionOf(FileType type);

} // namespace tovarel
