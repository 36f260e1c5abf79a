// Writing silence into a sound file being written, where a stream or track had a gap.
#pragma once

#include "audio/sound_output.h"
#include "core/mp3_gap_filler.h"

#include <cstdint>

namespace tovarel {

// What the file holds: MP3 frames shaped like the ones `mp3` noted, or WAV samples of this layout.
struct SilenceShape {
    const Mp3GapFiller* mp3 = nullptr; // set for an MP3 file
    int channels = 1;
    int bitsPerSample = 16;
};

// Writes `samples` of silence: silent MP3 frames (rounded to whole frames, none before a frame was
// noted) or WAV samples (8-bit silence is 0x80). Returns the samples written; 0 when the write
// failed, which `output` remembers.
std::uint64_t writeSilence(SoundOutput& output, SoundFile& sound, const SilenceShape& shape, std::uint64_t samples);

} // namespace tovarel
