// Fuzz target: an SWF movie loaded, walked and converted (to WAV or MP3 by the input's last byte)
// into a private folder; also listed. A failed conversion must leave nothing behind.
#include "fuzz/fuzz_files.h"
#include "swf/swf_extractor.h"

#include <cstdlib>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tovarel;
    const std::string path = fuzz::writeInput(data, size, "movie.swf");
    const bool toMp3 = size > 0 && (data[size - 1] & 1);
    NullProgress progress;
    SwfExtractor listing;
    listing.catalogue(path, progress);
    SwfExtractor movie;
    if (!movie.extract(path, toMp3, progress)) {
        // Only the movie itself may remain.
        for (const auto& entry : std::filesystem::directory_iterator(fuzz::workFolder()))
            if (entry.path().filename() != "movie.swf")
                std::abort();
    }
    fuzz::emptyWorkFolder();
    return 0;
}
