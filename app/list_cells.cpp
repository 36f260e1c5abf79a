// The texts of the main window's list rows.
#include "app/list_cells.h"

#include "core/display_format.h"
#include "platform/path.h"


namespace tovarel {

std::vector<std::string> swfRowCells(int row, const std::string& path, const SwfMovieInfo& movie) {
    const auto rate = static_cast<std::uint32_t>(movie.frameRate);
    const auto frames = static_cast<std::uint32_t>(movie.frameCount);
    return {std::to_string(row + 1),
            std::string(platform::fileNamePart(path)),
            "",
            std::to_string(movie.version),
            std::to_string(movie.width) + " x " + std::to_string(movie.height),
            formatLength(frames, rate), // "--:--" for movies slower than a frame a second
            std::to_string(movie.frameRate) + " Hz",
            std::to_string(movie.frameCount),
            path};
}

std::vector<std::string> flvRowCells(int row, const std::string& path, std::uint8_t version) {
    return {std::to_string(row + 1), std::string(platform::fileNamePart(path)), "", std::to_string(version), "", "", "", "", path};
}

std::vector<std::string> soundRowCells(int row, const SoundElement& sound) {
    return {std::to_string(row + 1),
            sound.written ? std::string(platform::fileNamePart(sound.path)) : sound.path,
            sound.isMp3 ? "MP3" : "WAV",
            formatLength(sound.sampleCount, sound.sampleRate),
            std::to_string(sound.bitsPerSample),
            formatKilohertz(sound.sampleRate),
            std::string(formatChannels(sound.channels)),
            sound.path};
}

} // namespace tovarel
