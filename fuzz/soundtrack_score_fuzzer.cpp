// Fuzz target: a movie's soundtrack score read from its tags and played with its scripts, every
// sound 1000 samples long: whatever the tags, the schedule stays within its bounds and every cue
// within the soundtrack.
#include "fuzz/fuzz_files.h"
#include "fuzz/script_harness.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = tovarel::fuzz::writeInput(data, size, "movie.swf");
    if (!tovarel::fuzz::playMovie(path))
        std::abort();
    tovarel::fuzz::emptyWorkFolder();
    return 0;
}
