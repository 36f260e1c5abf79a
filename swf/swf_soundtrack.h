// The soundtrack of a movie as it was heard: its main timeline played once from its first frame
// to its last, the event sounds its frames start (with their loops, in and out points and
// envelopes), the stream sounds of its timelines with their timing kept, the sprites it places
// running their own frames; all of it at 44.1 kHz stereo in one file. What scripts or buttons
// start cannot be known without running them and is not in it.
#pragma once

#include "audio/soundtrack_output.h"
#include "core/progress.h"
#include "core/soundtrack_schedule.h"

#include <string>
#include <vector>

namespace tovarel {

class SwfSoundtrack final : public SoundtrackRender {
public:
    // Writes "<name>_soundtrack.mp3" or ".wav" for the movie at `path`. False with failure()
    // when the movie cannot be read, nothing plays on its timelines, or the file cannot be
    // written; nothing is left behind then.
    bool render(const std::string& path, bool toMp3, Progress& progress);

    // Every sound instance placed, by start; truncated when the movie placed more than the bounds.
    const std::vector<SoundCue>& cues() const { return cues_; }
    bool truncated() const { return truncated_; }
    // The event sounds the movie holds that no frame starts: scripts or buttons may start them,
    // which cannot be known without running the movie, so they are not in the soundtrack.
    const std::vector<std::uint16_t>& unplayed() const { return unplayed_; }
    // The movie's 8.8 frame rate and its main timeline's frames, for a ruler.
    std::uint16_t frameRateFixed() const { return frameRateFixed_; }
    std::uint32_t frameCount() const { return frameCount_; }

private:
    std::vector<SoundCue> cues_;
    bool truncated_ = false;
    std::vector<std::uint16_t> unplayed_;
    std::uint16_t frameRateFixed_ = 0;
    std::uint32_t frameCount_ = 0;
};

} // namespace tovarel
