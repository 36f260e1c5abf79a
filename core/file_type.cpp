// The kinds of file a sound is written as.
#include "core/file_type.h"

#include <array>

namespace tovarel {
namespace {

struct FileTypeNames {
    FileType type;
    std::string_view extension;
    std::string_view container;
    std::string_view caption;
};

// One row per kind: the extension with its dot, the container name and the caption. M4a's
// container is "mp4", not its extension.
constexpr std::array<FileTypeNames, 5> kNames = {{
    {FileType::Wav, ".wav", "wav", "WAV"},
    {FileType::Mp3, ".mp3", "mp3", "MP3"},
    {FileType::Flac, ".flac", "flac", "FLAC"},
    {FileType::M4a, ".m4a", "mp4", "M4A"},
    {FileType::Spx, ".spx", "ogg", "SPX"},
}};

// A type missing from the table falls back to the first row, so it gets Wav's names rather than an
// error.
const FileTypeNames& namesOf(FileType type) {
    for (const FileTypeNames& names : kNames) {
        if (names.type == type)
            return names;
    }
    return kNames.front();
}

} // namespace

std::string_view extensionOf(FileType type) { return namesOf(type).extension; }
std::string_view containerOf(FileType type) { return namesOf(type).container; }
std::string_view captionOf(FileType type) { return namesOf(type).caption; }

} // namespace tovarel
