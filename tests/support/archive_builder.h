// Packed collections made in the tests, through libarchive's writer.
#pragma once

#include "tests/support/swf_builder.h"

#include <string>
#include <vector>

namespace tovarel::testing {

enum class ArchiveKind { ZipStored, ZipDeflated, SevenZip, Tar, TarGz, TarXz };

struct ArchivedFile {
    std::string name; // stored as given, "../x.swf" and "/x.swf" too
    Bytes bytes;
};

// Writes `files` into a new archive at `path`, in order; false when libarchive refused.
bool writeArchive(const std::string& path, ArchiveKind kind, const std::vector<ArchivedFile>& files);

} // namespace tovarel::testing
