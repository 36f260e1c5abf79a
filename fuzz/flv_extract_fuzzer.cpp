// Fuzz target: an FLV file listed, then its audio track converted (to WAV or MP3 by the input's
// last byte) into a private folder. A failed conversion must leave nothing behind.
#include "fuzz/fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tovarel;
    const std::string path = fuzz::writeInput(data, size, "clip.flv");
    fuzz::listAndConvert(path, SourceKind::Flv, static_cast<OutputFormat>(size > 0 ? data[size - 1] % 4 : 0));
    fuzz::emptyWorkFolder();
    return 0;
}
