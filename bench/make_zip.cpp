// Packs the files below a folder into a zip (deflated), members named by their paths under it,
// in byte order: a packed collection for the zip-against-folder benchmark.
// Usage: make_zip FOLDER OUT.zip
#include "tests/support/archive_builder.h"
#include "tests/support/test_files.h"

#include <cstdio>

int main(int argc, char** argv) {
    using namespace tovarel::testing;
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FOLDER OUT.zip\n", argv[0]);
        return 2;
    }
    std::vector<ArchivedFile> files;
    for (auto& [name, bytes] : filesUnder(argv[1]))
        files.push_back({name, std::move(bytes)});
    if (!writeArchive(argv[2], ArchiveKind::ZipDeflated, files)) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
