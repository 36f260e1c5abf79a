// Reading packed collections (zip, 7z, tar, and tar compressed with gzip, bzip2 or xz) member by
// member through libarchive, without unpacking them to disk.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

struct archive;

namespace tovarel::platform {

// True for the names of the packed collections that are opened: ".zip", ".7z", ".tar", ".tar.gz",
// ".tgz", ".tar.bz2", ".tbz2", ".tar.xz" and ".txz", in any letter case.
bool isArchiveName(std::string_view path);
// The archive's name without those endings: "pack" for "site/pack.tar.gz".
std::string archiveStem(std::string_view path);

// A member's name as a relative path that stays inside the folder it is mirrored under: "/" and
// "\" both separate folders (archives made on Windows use the latter), and empty, "." and ".."
// parts are dropped, so "../../etc/x.swf" and "/etc/x.swf" become "etc/x.swf". Empty when nothing
// is left.
std::string safeMemberPath(std::string_view name);

struct ArchiveEntry {
    std::string name;                  // as stored: may hold "..", a leading "/" or "\" separators
    bool regularFile = false;          // not a folder, link (symbolic or hard) or device
    std::optional<std::uint64_t> size; // when the archive says
};

// One pass over an archive's members, in the order the archive keeps them. Only one member's data
// can be read, the current one; moving on skips what was not read.
class ArchiveReader {
public:
    ArchiveReader();
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    // False, with errorText(), when the file cannot be opened or is no archive of a known kind.
    bool open(const std::string& path);
    enum class Next { Entry, End, Failed };
    // Moves to the next member. Failed, with errorText(), when the archive is damaged there: the
    // reader cannot go on and must be opened again.
    Next next(ArchiveEntry& entry);
    // Hands the current member's data to `sink` piece by piece. False, with errorText(), when the
    // data is damaged (a bad checksum, a cut archive, encryption) or `sink` returned false; then
    // the reader cannot go on.
    bool readData(const std::function<bool(std::span<const std::uint8_t>)>& sink);
    // How many members next() has passed since open(), counting the current one.
    std::size_t position() const { return position_; }
    bool isOpen() const { return handle_ != nullptr; }
    void close();
    const std::string& errorText() const { return error_; }

private:
    bool fail(const char* fallback);

    struct Closer {
        void operator()(::archive* handle) const;
    };
    std::unique_ptr<::archive, Closer> handle_;
    std::size_t position_ = 0;
    std::string error_;
};

} // namespace tovarel::platform
