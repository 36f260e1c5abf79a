// Converts one audio file with the transcoding pipeline: our side of the comparison with the
// `lame` command line. Usage: convert_file mp3|wav SOURCE TARGET (TARGET must not exist).
#include "audio/audio_library.h"
#include "audio/transcode.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    using namespace tovarel;
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s mp3|wav SOURCE TARGET\n", argv[0]);
        return 2;
    }
    if (startAudioLibrary() != AudioLibraryStart::Ready)
        return 1;
    NullProgress progress;
    const bool ok = std::string(argv[1]) == "wav" ? convertToWav(argv[2], argv[3], progress)
                                                  : convertToMp3(argv[2], argv[3], nullptr, progress);
    stopAudioLibrary();
    return ok ? 0 : 1;
}
