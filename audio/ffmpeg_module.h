// The FFmpeg module: the part of the engine that uses FFmpeg, in a shared library loaded only when
// audio has to be decoded, so that the programs start fast and copy MP3 sound without it.
#pragma once

#include "audio/audio_library.h"
#include "audio/audio_source.h"

namespace tovarel {

// Raised whenever the table or the classes it hands out change shape.
inline constexpr int kFfmpegModuleVersion = 1;
inline constexpr const char* kFfmpegModuleFile = "libtovarel-ffmpeg.so";
inline constexpr const char* kFfmpegModuleEntry = "tovarel_ffmpeg_module";

// What the module offers, looked up by the name kFfmpegModuleEntry.
struct FfmpegModule {
    int version; // kFfmpegModuleVersion of the module's build
    AudioLibraryStart (*start)();
    bool (*aacDecoderAvailable)();
    AudioSource* (*createSource)(); // a new FFmpeg-backed source; the caller owns it
};

} // namespace tovarel

extern "C" const tovarel::FfmpegModule* tovarel_ffmpeg_module();
