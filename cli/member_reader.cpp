// Reading archive members into their spool.
#include "cli/member_reader.h"

namespace tovarel::cli {

// A plain file is read from its own path. An archive member is first copied into the spool, and
// the spool's path is returned.
std::optional<std::string> MemberReader::input(const Source& source, Failure& failure, const Progress& progress) {
    if (!source.member)
        return source.path;
    if (!read(*source.member, failure, progress))
        return std::nullopt;
    return path();
}

bool MemberReader::read(const ArchiveMember& member, Failure& failure, const Progress& progress) {
    spool_.clear();
    // Members come forward only: one behind the reader starts the archive over.
    if (!reader_.isOpen() || archive_ != member.archive || reader_.position() >= member.position) {
        archive_ = member.archive;
        if (!reader_.open(member.archive)) {
            failure = failureOf(FailureKind::Unreadable, "cannot read the archive: " + reader_.errorText());
            return false;
        }
    }
    platform::ArchiveEntry entry;
    // Skips entries until the member's position is reached. entry is left holding the last entry
    // read.
    while (reader_.position() < member.position) {
        const auto next = reader_.next(entry);
        if (next == platform::ArchiveReader::Next::Failed) {
            failure = failureOf(FailureKind::Damaged, "the archive is damaged before this member: " + reader_.errorText());
            return false;
        }
        if (next == platform::ArchiveReader::Next::End)
            break;
    }
    // A position or name that differs from the listing means the archive changed. Closing the
    // reader makes the next read reopen the archive from the start.
    if (reader_.position() != member.position || entry.name != member.name) {
        reader_.close();
        failure = failureOf(FailureKind::Unreadable, "the archive changed since it was listed");
        return false;
    }
    // An entry of unknown size is begun with a size of 0.
    if (!spool_.begin(entry.size.value_or(0))) {
        failure = failureOf(FailureKind::WriteFailed, "cannot make room for the member", spool_.error());
        return false;
    }
    bool kept = true;
    bool stopped = false;
    // Returning false stops the reading. That happens on cancellation, checked before each piece,
    // or when the spool cannot take the bytes. kept is assigned only when the reading was not
    // cancelled.
    const bool read = reader_.readData([&](std::span<const std::uint8_t> bytes) {
        stopped = progress.cancelled();
        return !stopped && (kept = spool_.append(bytes));
    });
    if (stopped) {
        spool_.clear();
        failure = failureOf(FailureKind::Cancelled, "cancelled");
        return false;
    }
    // finish is tried only when the whole member was read. A failed append or a failed finish both
    // count as a write failure.
    if (!kept || (read && !spool_.finish())) {
        failure = failureOf(FailureKind::WriteFailed, "cannot make room for the member", spool_.error());
        return false;
    }
    if (!read) {
        spool_.clear();
        failure = failureOf(FailureKind::Damaged, "the member is damaged in the archive: " + reader_.errorText());
        return false;
    }
    return true;
}

} // namespace tovarel::cli
