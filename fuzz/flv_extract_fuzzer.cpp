// Fuzz target: an FLV file loaded and its audio track converted (to WAV or MP3 by the input's
// last byte) into a private folder; also listed. A failed conversion must leave nothing behind.
#include "flv/flv_extractor.h"
#include "fuzz/fuzz_files.h"

#include <cstdlib>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tovarel;
    const std::string path = fuzz::writeInput(data, size, "clip.flv");
    const bool toMp3 = size > 0 && (data[size - 1] & 1);
    NullProgress progress;
    FlvExtractor listing;
    listing.catalogue(path, progress);
    FlvExtractor clip;
    if (!clip.extract(path, toMp3, progress)) {
        for (const auto& entry : std::filesystem::directory_iterator(fuzz::workFolder()))
            if (entry.path().filename() != "clip.flv")
                std::abort();
    }
    fuzz::emptyWorkFolder();
    return 0;
}
