// Writes a large plain movie of MP3 stream blocks. Usage: make_large_movie MEGABYTES PATH
#include "bench/large_movie.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s MEGABYTES PATH\n", argv[0]);
        return 2;
    }
    const long megabytes = std::strtol(argv[1], nullptr, 10);
    if (megabytes <= 0)
        return 2;
    const auto movie = tovarel::bench::largeMp3StreamMovie(static_cast<std::size_t>(megabytes) << 20);
    return tovarel::testing::writeFile(argv[2], movie.build(tovarel::SwfCompression::None)) ? 0 : 1;
}
