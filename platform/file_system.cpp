// Files and folders as a whole: existence, deletion, renaming, copying, folder creation.
#include "platform/file_system.h"

#include "platform/file.h"
#include "platform/path.h"
#include "platform/replacement_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace tovarel::platform {
namespace {

// Copies go through 1 MiB at a time.
constexpr std::size_t kCopyChunk = 1 << 20;

bool statPath(const std::string& path, struct stat& st) {
    // An empty path fails without a system call.
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

} // namespace

bool fileExists(const std::string& path) {
    struct stat st {};
    if (statPath(path, st))
        return true;
    // A dangling link still occupies its name.
    return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

bool directoryExists(const std::string& path) {
    struct stat st {};
    return statPath(path, st) && S_ISDIR(st.st_mode);
}

bool regularFileExists(const std::string& path) {
    struct stat st {};
    return statPath(path, st) && S_ISREG(st.st_mode);
}

// A missing file also gives 0, so an empty file and a missing one look alike here.
std::uint64_t fileSizeOf(const std::string& path) {
    struct stat st {};
    return statPath(path, st) ? static_cast<std::uint64_t>(st.st_size) : 0;
}

bool removeFile(const std::string& path) { return !path.empty() && ::unlink(path.c_str()) == 0; }

bool renameNoReplace(const std::string& from, const std::string& to) {
    // With RENAME_NOREPLACE the kernel refuses an existing `to` (EEXIST) in the same step as the
    // rename.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // EINVAL or ENOSYS means the flag or the call is unsupported. Any other error, EEXIST
    // included, is final.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without RENAME_NOREPLACE: a hard link also refuses an existing name.
    if (::link(from.c_str(), to.c_str()) != 0)
        return false;
    // Both names now reach the file. When the old name cannot be removed, the new link is taken
    // back so that the file does not stay under two names.
    if (::unlink(from.c_str()) != 0) {
        ::unlink(to.c_str());
        return false;
    }
    return true;
}

bool copyToNewFile(const std::string& from, const std::string& to) {
    File in = File::openRead(from);
    if (!in)
        return false;
    File out = File::createNew(to);
    // Nothing to remove on this failure: `to` either existed already or could not be created.
    if (!out)
        return false;
    auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kCopyChunk);
    in.adviseSequential();
    bool ok = copyRest(in, out, {buffer.get(), kCopyChunk});
    // close() runs even after a failed copy and its result counts, because buffered data is only
    // written out there. On any failure the partial `to` is deleted.
    ok = out.close() && ok;
    if (!ok)
        removeFile(to);
    return ok;
}

bool copyReplacing(const std::string& from, const std::string& to) {
    File in = File::openRead(from);
    if (!in)
        return false;
    // The old file stays intact until the copy is whole; a copy of a file onto itself is harmless.
    ReplacementFile out(to);
    if (!out.isOpen())
        return false;
    auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kCopyChunk);
    in.adviseSequential();
    // commit() is called only when the whole rest was copied.
    return copyRest(in, out.file(), {buffer.get(), kCopyChunk}) && out.commit();
}

bool isSameFile(const std::string& a, const std::string& b) {
    struct stat first {}, second {};
    // Device and inode together identify a file, since inode numbers repeat across file systems.
    return statPath(a, first) && statPath(b, second) && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::optional<FileIdentity> fileIdentity(const std::string& path) {
    struct stat info {};
    // lstat describes a link as itself, so a link yields nothing, like a folder does.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                        static_cast<std::uint64_t>(info.st_size), static_cast<std::int64_t>(info.st_mtim.tv_sec),
                        static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}

bool removeFileIfUnchanged(const std::string& path, const FileIdentity& identity) {
    // Size and change time are compared as well as device and inode. This tells apart a new file
    // that was given a freed inode number.
    return fileIdentity(path) == identity && removeFile(path);
}

bool createFolder(const std::string& path) {
    // 0777 is narrowed by the umask. EEXIST counts as success only when what exists is a folder
    // and not a file.
    if (::mkdir(path.c_str(), 0777) == 0)
        return true;
    return errno == EEXIST && directoryExists(path);
}

bool createFolders(const std::string& path) {
    std::error_code error;
    // The error is not used. The result comes from whether the folder exists afterwards, so a
    // folder another thread created meanwhile also counts as success.
    std::filesystem::create_directories(path, error);
    return directoryExists(path);
}

bool isStorageError(int error) { return error == ENOSPC || error == EDQUOT || error == EIO || error == EFBIG; }

std::optional<std::string> canonicalPath(const std::string& path) {
    // realpath allocates the result when given null; the unique_ptr releases it with free.
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved)
        return std::nullopt;
    return std::string(resolved.get());
}

std::optional<std::string> linkTarget(const std::string& path) {
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), buffer, sizeof buffer);
    // readlink fails on anything that is not a link. A length equal to the buffer may have been
    // cut short, so it is refused. readlink adds no terminator, hence the explicit length.
    if (length < 0 || static_cast<std::size_t>(length) == sizeof buffer)
        return std::nullopt;
    std::string target(buffer, static_cast<std::size_t>(length));
    // A relative target is taken from the link's folder, not from the current directory.
    if (!target.empty() && target.front() != '/')
        target = std::string(folderPart(path)) + target;
    return target;
}

} // namespace tovarel::platform
