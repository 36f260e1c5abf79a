// Fuzz target: ABC data run as a movie's ActionScript 3 (its classes bound to the document class,
// sounds and a sprite): whatever the code does, the machine stays within its bounds and every
// cue lies within the soundtrack.
#include "fuzz/script_harness.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!tovarel::fuzz::playAbc(data, size))
        std::abort();
    return 0;
}
