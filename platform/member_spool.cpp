// Member spools: a memfd, or an unnamed temporary file.
#include "platform/member_spool.h"

#include "platform/scratch_folder.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace tovarel::platform {
namespace {

// A file with no name: O_TMPFILE, or where the file system lacks it a named file unlinked at once.
int unnamedFile() {
    const std::string folder = temporaryFolder();
    // O_TMPFILE creates a file with no name in that folder. It is gone once its last descriptor
    // closes.
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // Only the errors meaning that O_TMPFILE is unsupported fall back. Others, such as no room or
    // no permission, return -1 with errno set.
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return fd;
    std::string pattern = folder + "/tovarel-member-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkostemp fills in the XXXXXX in place, hence the writable, terminated copy. Unlinking at
    // once leaves only the descriptor.
    const int named = ::mkostemp(name.data(), O_CLOEXEC);
    if (named >= 0)
        ::unlink(name.data());
    return named;
}

} // namespace

void MemberSpool::clear() {
    file_ = File();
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
    // A member expected above memoryLimit_ goes straight to a file. Others start in a memfd, which
    // is held in memory.
    inFile_ = expectedSize > memoryLimit_;
    file_ = File::adopt(inFile_ ? unnamedFile() : ::memfd_create("tovarel-member", MFD_CLOEXEC));
    return file_.isOpen() || fail(errno);
}

bool MemberSpool::moveToFile() {
    File target = File::adopt(unnamedFile());
    if (!target)
        return fail(errno);
    std::vector<std::uint8_t> block(64 * 1024);
    // Rewinds the memfd and copies everything appended so far. The error kept is the target's when
    // its write failed, else the memfd's.
    if (!file_.seek(0) || !copyRest(file_, target, block))
        return fail(target.writeFailed() ? target.error() : file_.error());
    file_ = std::move(target);
    inFile_ = true;
    return true;
}

bool MemberSpool::append(std::span<const std::uint8_t> bytes) {
    if (!file_)
        return fail(EBADF);
    // Example: with a 1 MiB limit and 900 KiB held, appending 200 KiB first moves the 900 KiB to a
    // file, then writes there.
    if (!inFile_ && size_ + bytes.size() > memoryLimit_ && !moveToFile())
        return false;
    if (!file_.write(bytes.data(), bytes.size()))
        return fail(file_.error());
    size_ += bytes.size();
    return true;
}

bool MemberSpool::finish() { return file_.flush() || fail(file_.error()); }

std::string MemberSpool::path() const {
    // The /proc/self/fd entry gives code that needs a path a way to open this nameless file. It is
    // empty when no spool is open.
    return file_ ? "/proc/self/fd/" + std::to_string(file_.descriptor()) : std::string();
}

} // namespace tovarel::platform
