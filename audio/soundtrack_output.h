// Writing a mixed soundtrack under its own name: "<base>_soundtrack.wav" (44.1 kHz, 16-bit
// stereo) or ".mp3" (128 kbps joint stereo, bare frames), the first free name taken.
#pragma once

#include "audio/soundtrack_mixer.h"
#include "core/failure.h"
#include "core/progress.h"
#include "platform/scratch_folder.h"

#include <optional>
#include <string>
#include <string_view>

namespace tovarel {

inline constexpr std::string_view kMixingSoundtrack = "Mixing soundtrack...";

struct SoundtrackFile {
    std::string path;
    std::uint64_t sampleCount = 0; // frames at 44.1 kHz
};

// Mixes `schedule` and writes it beside `base`. MP3 is encoded from a WAV mixed into `scratch`.
// On failure nothing is left behind and `failure` says why.
bool writeSoundtrack(const SoundtrackSchedule& schedule, const std::function<const PreparedSound*(const SoundCue&)>& soundOf,
                     const std::string& base, bool toMp3, const platform::ScratchFolder& scratch, Progress& progress,
                     SoundtrackFile& file, Failure& failure);

// "<base>_soundtrack" and the extension: the first free name.
std::string freeSoundtrackName(const std::string& base, bool toMp3);

// Why a sound could not be prepared, as a failure; none when it was.
std::optional<Failure> prepareFailure(PrepareOutcome outcome, int systemError);

// What rendering a soundtrack gives: its file and length, or why there is none.
class SoundtrackRender {
public:
    // Puts the soundtrack into `folder` (made when missing) instead of beside its source.
    void setOutputFolder(std::string folder) { outputFolder_ = std::move(folder); }
    // Names the soundtrack after `name` (a file name; its extension is dropped) instead of the file
    // read, which may be a spool of an archive's member; used with an output folder. Kept for
    // later files; empty restores the usual rule.
    void setOutputName(std::string name) { outputName_ = std::move(name); }
    const std::string& outputPath() const { return outputPath_; }
    std::uint64_t sampleCount() const { return sampleCount_; } // frames at 44.1 kHz
    const Failure& failure() const { return failure_; }

protected:
    void startRender() {
        outputPath_.clear();
        sampleCount_ = 0;
        failure_ = {};
    }
    bool fail(Failure failure) {
        failure_ = std::move(failure);
        return false;
    }
    // Mixes and writes the file beside `source` (or into the output folder), in `subFolder` of
    // the documents when the source's folder cannot be written.
    bool finishRender(const std::string& source, std::string_view subFolder, const SoundtrackSchedule& schedule,
                      const std::function<const PreparedSound*(const SoundCue&)>& soundOf, bool toMp3,
                      const platform::ScratchFolder& scratch, Progress& progress);

    std::string outputFolder_;
    std::string outputName_;

private:
    std::string outputPath_;
    std::uint64_t sampleCount_ = 0;
    Failure failure_;
};

} // namespace tovarel
