// Member spools: a memfd, or an unnamed temporary file.
#include "platform/member_spool.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace tovarel::platform {
namespace {

std::string temporaryFolder() {
    const char* base = std::getenv("TMPDIR");
    return base && *base ? base : "/tmp";
}

bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// A file with no name: O_TMPFILE, or where the file system lacks it a named file unlinked at once.
int unnamedFile() {
    const std::string folder = temporaryFolder();
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return fd;
    std::string pattern = folder + "/tovarel-member-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int named = ::mkostemp(name.data(), O_CLOEXEC);
    if (named >= 0)
        ::unlink(name.data());
    return named;
}

} // namespace

MemberSpool::~MemberSpool() { clear(); }

void MemberSpool::clear() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    inFile_ = false;
    size_ = 0;
}

bool MemberSpool::fail(int error) {
    error_ = error;
    clear();
    return false;
}

bool MemberSpool::begin(std::uint64_t expectedSize) {
    clear();
    error_ = 0;
    if (expectedSize > memoryLimit_) {
        fd_ = unnamedFile();
        inFile_ = true;
    } else {
        fd_ = ::memfd_create("tovarel-member", MFD_CLOEXEC);
    }
    return fd_ >= 0 || fail(errno);
}

bool MemberSpool::moveToFile() {
    const int file = unnamedFile();
    if (file < 0)
        return fail(errno);
    std::vector<std::uint8_t> block(64 * 1024);
    for (std::uint64_t offset = 0; offset < size_;) {
        const ssize_t count = ::pread(fd_, block.data(), block.size(), static_cast<off_t>(offset));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0 || !writeAll(file, block.data(), static_cast<std::size_t>(count))) {
            const int error = count == 0 ? EIO : errno;
            ::close(file);
            return fail(error);
        }
        offset += static_cast<std::uint64_t>(count);
    }
    ::close(fd_);
    fd_ = file;
    inFile_ = true;
    return true;
}

bool MemberSpool::append(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0)
        return fail(EBADF);
    if (!inFile_ && size_ + bytes.size() > memoryLimit_ && !moveToFile())
        return false;
    if (!writeAll(fd_, bytes.data(), bytes.size()))
        return fail(errno);
    size_ += bytes.size();
    return true;
}

std::string MemberSpool::path() const { return fd_ < 0 ? std::string() : "/proc/self/fd/" + std::to_string(fd_); }

} // namespace tovarel::platform
