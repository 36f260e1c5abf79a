// The soundtrack of an FLV file: its audio track with its timing kept, at 44.1 kHz stereo, in the
// same form as a movie's soundtrack.
#pragma once

#include "audio/soundtrack_output.h"
#include "core/progress.h"

#include <string>

namespace tovarel {

class FlvSoundtrack final : public SoundtrackRender {
public:
    // Writes "<name>_soundtrack.mp3" or ".wav" for the clip at `path`; false with failure(), and
    // nothing left behind, when it cannot.
    bool render(const std::string& path, bool toMp3, Progress& progress);
};

} // namespace tovarel
