// Files and folders as a whole: existence, deletion, renaming, copying, folder creation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tovarel::platform {

// True when the path names anything the system can describe (files and folders alike).
bool fileExists(const std::string& path);
// True when the path names a folder (following symbolic links).
bool directoryExists(const std::string& path);
// True when the path names a regular file (following symbolic links).
bool regularFileExists(const std::string& path);

// The size of a file in bytes (0 when it cannot be read).
std::uint64_t fileSizeOf(const std::string& path);

// Deletes a file; false when it could not be deleted.
bool removeFile(const std::string& path);

// Renames `from` to `to` only when `to` does not exist yet: an existing file is never replaced,
// even when another program creates it at the same moment.
bool renameNoReplace(const std::string& from, const std::string& to);

// Copies `from` to the new name `to`; fails when `to` exists. A failed copy leaves no `to` behind.
bool copyToNewFile(const std::string& from, const std::string& to);

// Copies `from` to `to`, replacing a file of that name. A failed copy leaves `to` as it was and no
// other file behind.
bool copyReplacing(const std::string& from, const std::string& to);

// True when both names reach one existing file (the same name, a link to it, a hard link).
bool isSameFile(const std::string& a, const std::string& b);

// What tells one file on disk from another that later took its name: the file itself (device and
// inode), its size and the time of its last change, to the nanosecond.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;

    bool operator==(const FileIdentity&) const = default;
};

// The identity of the regular file at `path` (a link is not followed); nothing when there is none.
std::optional<FileIdentity> fileIdentity(const std::string& path);

// Deletes the file at `path` only while it is still the file `identity` describes: a file that
// another program put under that name since is left alone. False when nothing was deleted.
bool removeFileIfUnchanged(const std::string& path, const FileIdentity& identity);

// Creates one folder; an existing folder is fine.
bool createFolder(const std::string& path);
// Creates a folder and every missing folder above it; an existing folder is fine.
bool createFolders(const std::string& path);

// True for errors that mean the disk refused data (no room, quota, I/O error), as opposed to a
// name or folder being refused.
bool isStorageError(int error);

// The absolute path with every link, "." and ".." resolved; none when the path does not exist.
std::optional<std::string> canonicalPath(const std::string& path);

// What the symbolic link `path` names, one step, a relative target taken from the link's folder;
// none when `path` is not a link.
std::optional<std::string> linkTarget(const std::string& path);

} // namespace tovarel::platform
