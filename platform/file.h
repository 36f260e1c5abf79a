// An owned file handle over POSIX descriptors: opening, reading, buffered writing, seeking.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace tovarel::platform {

// One open file, closed when the object dies. Writes go through a small buffer; every failed or
// short write is remembered, so `flush` and `close` report it even when the caller ignored the
// result of `write`.
class File {
public:
    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens an existing file for reading.
    static File openRead(const std::string& path);
    // Creates a file, emptying it when it exists already.
    static File createAlways(const std::string& path);
    // Creates a file that must not exist yet (exclusive creation), open for writing and reading:
    // claims a new name.
    static File createNew(const std::string& path);
    // Takes over a descriptor opened elsewhere (a memfd, a file without a name); -1 gives a
    // closed File.
    static File adopt(int fd) { return File(fd); }

    bool isOpen() const { return fd_ >= 0; }
    // A second handle on the same open file (its position shared), which stays open when this one
    // closes; closed when this one is. Writes buffered here are not in it until flushed.
    File duplicate() const;
    // The system's descriptor, for mapping the file.
    int descriptor() const { return fd_; }
    explicit operator bool() const { return isOpen(); }
    // errno of the last failed operation (open, read, write, seek, close).
    int error() const { return error_; }

    // Tells the system the file will be read from start to end once (more read-ahead).
    void adviseSequential();

    // Reads up to `size` bytes, retrying short reads; returns the count read (less only at the end
    // of the file), or nothing on a read error.
    std::optional<std::size_t> read(void* data, std::size_t size);
    // Writes all `size` bytes or reports failure; a failure sticks until the file is closed.
    bool write(const void* data, std::size_t size);
    // Moves the read/write position to `offset` from the start (buffered data is written first).
    bool seek(std::uint64_t offset);
    // Size of the file after writing out what is buffered.
    std::optional<std::uint64_t> size();
    // Hands buffered data to the system; false when any write of this file failed.
    bool flush();
    // Flushes and closes; false when any write failed or closing reported an error.
    bool close();
    // True when some write to this file failed (short write, disk full, I/O error).
    bool writeFailed() const { return writeFailed_; }

private:
    explicit File(int fd) : fd_(fd) {}
    static File openWith(const std::string& path, int flags);
    bool writeThrough(const void* data, std::size_t size);
    void release() noexcept;

    int fd_ = -1;
    int error_ = 0;
    bool writeFailed_ = false;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t buffered_ = 0;
};

// Copies what is left of `in` to `out` through `buffer`; false on a read or write failure.
bool copyRest(File& in, File& out, std::span<std::uint8_t> buffer);

} // namespace tovarel::platform
