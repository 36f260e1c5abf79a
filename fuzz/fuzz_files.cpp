// Files for fuzz targets.
#include "fuzz/fuzz_files.h"

#include "engine/source_jobs.h"
#include "platform/path.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace tovarel::fuzz {

const std::string& workFolder() {
    static const std::string folder = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/tovarel-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            std::abort();
        // The documents fallback of the output folder rule must stay inside too.
        ::setenv("HOME", pattern.c_str(), 1);
        ::unsetenv("XDG_DOCUMENTS_DIR");
        ::unsetenv("XDG_CONFIG_HOME");
        return pattern;
    }();
    return folder;
}

// Every target writes under a fixed name, so truncating replaces the previous input's bytes rather
// than appending to them.
std::string writeInput(const std::uint8_t* data, std::size_t size, const std::string& name) {
    const std::string path = workFolder() + "/" + name;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

// The error_code overloads keep a missing entry or an unreadable folder from throwing; the loop
// just ends. remove_all clears sub-folders along with files.
void emptyWorkFolder() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(workFolder(), error))
        std::filesystem::remove_all(entry.path(), error);
}

// Listing runs before conversion, and the output place is decided as for a Convert job from the
// folder holding `path`. Because workFolder() points HOME there, a fallback place also lands in
// the folder.
void listAndConvert(const std::string& path, SourceKind kind, OutputFormat format) {
    NullProgress progress;
    listSource(path, kind, progress);
    const OutputPlace place = decideOutputPlace(kind, OutputJob::Convert, placeOfFile(path));
    ConversionRequest request;
    request.output.format = format;
    request.outputBase = place.base;
    request.placeFailure = place.failure;
    // A successful conversion's output is left for emptyWorkFolder() to clear. On failure, any
    // entry whose name differs from the input's aborts.
    if (convertSource(path, kind, request, progress).succeeded())
        return;
    const std::string name(platform::fileNamePart(path));
    for (const auto& entry : std::filesystem::directory_iterator(workFolder()))
        if (entry.path().filename() != name)
            std::abort();
}

} // namespace tovarel::fuzz
