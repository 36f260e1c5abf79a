// Reading the movies of packed collections for conversion, one member at a time.
#pragma once

#include "cli/source_search.h"
#include "core/failure.h"
#include "core/progress.h"
#include "platform/archive_reader.h"
#include "platform/member_spool.h"

#include <optional>
#include <string>

namespace tovarel::cli {

// Keeps its archive open from one member to the next, so that a worker given the members of an
// archive in the archive's order reads the archive once. Each worker has its own.
class MemberReader {
public:
    explicit MemberReader(std::uint64_t memoryLimit = platform::kMemberMemoryLimit) : spool_(memoryLimit) {}

    // Reads the member; on success `path()` opens its bytes. False, with `failure`, when the
    // archive cannot be read there, the member is damaged, the archive changed since it was
    // listed, or `progress` was cancelled between two pieces of a large member.
    bool read(const ArchiveMember& member, Failure& failure, const Progress& progress);
    // The path to read `source` from: a file's own, or the spool of a member read as above.
    std::optional<std::string> input(const Source& source, Failure& failure, const Progress& progress);
    std::string path() const { return spool_.path(); }
    const platform::MemberSpool& spool() const { return spool_; }
    // Frees the last member's bytes.
    void release() { spool_.clear(); }

private:
    platform::ArchiveReader reader_;
    std::string archive_; // the archive reader_ has open
    platform::MemberSpool spool_;
};

} // namespace tovarel::cli
