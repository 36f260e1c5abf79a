// Fuzz target: the zlib and LZMA bodies of compressed movies. The input's first byte picks the
// compression, the next four the declared length; the rest is the body. The movie is loaded
// whole and probed.
#include "fuzz/fuzz_files.h"
#include "engine/source_jobs.h"
#include "swf/swf_image.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tovarel;
    if (size < 5)
        return 0;
    std::vector<std::uint8_t> movie = {static_cast<std::uint8_t>((data[0] & 1) ? 'Z' : 'C'), 'W', 'S', 10,
                                       data[1], data[2], data[3], data[4]};
    movie.insert(movie.end(), data + 5, data + size);
    const std::string path = fuzz::writeInput(movie.data(), movie.size(), "body.swf");
    SwfImage whole;
    if (whole.load(path, false) && whole.length() > whole.capacity())
        __builtin_trap();
    Failure failure;
    probeSource(path, SourceKind::Swf, failure);
    fuzz::emptyWorkFolder();
    return 0;
}
