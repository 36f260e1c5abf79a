// Starting and stopping the decoding library (FFmpeg's libavformat, libavcodec and libswresample).
#pragma once

#include <string_view>

namespace tovarel {

enum class AudioLibraryStart {
    Ready,        // decoding works
    WrongVersion, // the libraries found at run time are not the ones built against: end silently
    Failed,       // a decoder the program cannot do without is missing: show kAudioLibraryFailureText
};

// The message the programs show when the decoding library cannot be started.
inline constexpr std::string_view kAudioLibraryFailureText = "Failed to initialize the software (0x0002020).";

// Checks that the FFmpeg libraries loaded at run time have the major versions the program was
// built against and that the MP3 and PCM decoders exist. A missing AAC decoder is not a failure:
// only AAC files then fail to open.
AudioLibraryStart startAudioLibrary();

// Safe to call in every case, also when starting failed or never happened.
void stopAudioLibrary();

// True when an AAC decoder is present (known after startAudioLibrary).
bool aacDecoderAvailable();

} // namespace tovarel
