// An owned file handle over POSIX descriptors.
#include "platform/file.h"

#include "platform/read_failure_seam.h"
#include "platform/write_failure_seam.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tovarel::platform {
namespace {

// Writes smaller than this are gathered; larger ones go straight to the system.
constexpr std::size_t kWriteBufferSize = 256 * 1024;
constexpr mode_t kNewFileMode = 0666; // narrowed by the user's umask

} // namespace

File::~File() { release(); }

// The moved-from File keeps its error_ and writeFailed_ but gets descriptor -1 and no buffer, so
// its destructor closes nothing.
File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), error_(other.error_), writeFailed_(other.writeFailed_),
      buffer_(std::move(other.buffer_)), buffered_(std::exchange(other.buffered_, 0)) {}

// Flushes and closes what this File held before taking over the other's descriptor.
// Self-assignment is skipped because release() would close the very descriptor being taken.
File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
        error_ = other.error_;
        writeFailed_ = other.writeFailed_;
        buffer_ = std::move(other.buffer_);
        buffered_ = std::exchange(other.buffered_, 0);
    }
    return *this;
}

File File::openWith(const std::string& path, int flags) {
    int fd;
    // Retried when a signal interrupts open(). O_CLOEXEC keeps the descriptor out of programs this
    // process executes. The mode only matters with O_CREAT.
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, kNewFileMode);
    } while (fd < 0 && errno == EINTR);
    File file(fd);
    // A failed open still returns a File: a closed one, with errno in error().
    if (fd < 0)
        file.error_ = errno;
    return file;
}

File File::openRead(const std::string& path) { return openWith(path, O_RDONLY); }
File File::createAlways(const std::string& path) { return openWith(path, O_WRONLY | O_CREAT | O_TRUNC); }
// Readable too: a new sound file is read back by the tag writer.
File File::createNew(const std::string& path) { return openWith(path, O_RDWR | O_CREAT | O_EXCL); }

File File::duplicate() const {
    if (!isOpen())
        return File();
    // F_DUPFD_CLOEXEC gives the lowest free descriptor, with close-on-exec set.
    File copy(::fcntl(fd_, F_DUPFD_CLOEXEC, 0));
    if (!copy.isOpen())
        copy.error_ = errno;
    return copy;
}

void File::adviseSequential() {
    if (isOpen())
        ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL); // only advice: a refusal changes nothing
}

std::optional<std::size_t> File::read(void* data, std::size_t size) {
    // Buffered writes go out first, so a read on a file open for both sees them and starts at the
    // right position. A remembered write failure makes every read fail too.
    if (!isOpen() || !flush())
        return std::nullopt;
    auto* out = static_cast<std::uint8_t*>(data);
    std::size_t done = 0;
    while (done < size) {
        const std::size_t allowed = readFailureSeamAllowance(size - done);
        // The seam may allow fewer bytes than asked for. Zero means its budget is spent, which is
        // reported as an I/O error.
        if (allowed == 0) {
            error_ = EIO;
            return std::nullopt;
        }
        const ssize_t n = ::read(fd_, out + done, allowed);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error_ = errno;
            return std::nullopt;
        }
        // A read() of 0 is the end of the file, so a count below `size` is returned only there.
        if (n == 0)
            break;
        readFailureSeamConsume(static_cast<std::size_t>(n));
        done += static_cast<std::size_t>(n);
    }
    return done;
}

bool File::writeThrough(const void* data, std::size_t size) {
    const auto* in = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        const std::size_t allowed = writeFailureSeamAllowance(size);
        if (allowed == 0) {
            error_ = ENOSPC;
            writeFailed_ = true;
            return false;
        }
        const ssize_t n = ::write(fd_, in, allowed);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error_ = errno;
            writeFailed_ = true;
            return false;
        }
        // A write() of 0 bytes would repeat forever, so it is treated as a full disk.
        if (n == 0) {
            error_ = ENOSPC;
            writeFailed_ = true;
            return false;
        }
        writeFailureSeamConsume(static_cast<std::size_t>(n));
        in += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool File::write(const void* data, std::size_t size) {
    if (!isOpen() || writeFailed_)
        return false;
    // Example: with 200 KiB buffered, a 50 KiB write is copied into the buffer. An 80 KiB write
    // first flushes the 200 KiB, then goes to the system directly, so the order of the bytes is
    // kept.
    if (buffered_ + size <= kWriteBufferSize) {
        // The buffer is allocated on the first write only, so a File that is only read never holds
        // it.
        if (!buffer_)
            buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(kWriteBufferSize);
        if (size > 0)
            std::memcpy(buffer_.get() + buffered_, data, size);
        buffered_ += size;
        return true;
    }
    return flush() && writeThrough(data, size);
}

bool File::flush() {
    if (!isOpen())
        return false;
    if (buffered_ > 0) {
        // buffered_ is cleared before writing, so a failed flush drops the pending bytes instead
        // of writing them again. writeFailed_ records the loss.
        const std::size_t pending = std::exchange(buffered_, 0);
        if (!writeFailed_)
            writeThrough(buffer_.get(), pending);
    }
    return !writeFailed_;
}

bool File::seek(std::uint64_t offset) {
    if (!flush())
        return false;
    if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) {
        error_ = errno;
        return false;
    }
    return true;
}

std::optional<std::uint64_t> File::size() {
    if (!isOpen())
        return std::nullopt;
    // Buffered bytes are written first, so st_size counts them.
    flush();
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        error_ = errno;
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(st.st_size);
}

bool File::close() {
    if (!isOpen())
        return false;
    // The descriptor is taken and the buffer freed before close(), so the File counts as closed
    // whatever close() returns. EINTR from close() is not treated as a failure.
    const bool flushed = flush();
    const int fd = std::exchange(fd_, -1);
    buffer_.reset();
    if (::close(fd) != 0 && errno != EINTR) {
        error_ = errno;
        writeFailed_ = true;
        return false;
    }
    return flushed;
}

// Errors of this implicit close are not reported; a caller that needs them calls close() itself.
void File::release() noexcept {
    if (isOpen())
        close();
}

// Reads from the current position of `in` until read() returns 0. Because read() is short only at
// the end, that is the whole rest. The data may still sit in out's buffer, so `out` needs a flush
// or close afterwards.
bool copyRest(File& in, File& out, std::span<std::uint8_t> buffer) {
    for (;;) {
        const auto count = in.read(buffer.data(), buffer.size());
        if (!count)
            return false;
        if (*count == 0)
            return true;
        if (!out.write(buffer.data(), *count))
            return false;
    }
}

} // namespace tovarel::platform
