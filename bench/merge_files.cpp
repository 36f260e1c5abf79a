// Joins files with Merge MP3's mergeFiles: our side of the comparison with `cat`.
// Usage: merge_files TARGET INPUT...
#include "core/file_merge.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s TARGET INPUT...\n", argv[0]);
        return 2;
    }
    const std::vector<std::string> inputs(argv + 2, argv + argc);
    return tovarel::mergeFiles(inputs, argv[1]) ? 0 : 1;
}
