// Fuzz target: ActionScript 1/2 bytecode run as a movie's frame script and as a placed sprite's:
// whatever the code does, the machine stays within its bounds and every cue lies within the
// soundtrack.
#include "fuzz/script_harness.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!tovarel::fuzz::playBytecode(data, size))
        std::abort();
    return 0;
}
