// Where the bytes of one archive member are kept while it is converted: in memory up to a limit,
// beyond it in a temporary file. Neither has a name in any folder, so nothing is left behind
// whichever way the program ends; the readers reach them by a path of /proc/self/fd.
#pragma once

#include "platform/file.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace tovarel::platform {

// Members up to this size are held in memory.
inline constexpr std::uint64_t kMemberMemoryLimit = 64ULL << 20;

class MemberSpool {
public:
    explicit MemberSpool(std::uint64_t memoryLimit = kMemberMemoryLimit) : memoryLimit_(memoryLimit) {}
    MemberSpool(const MemberSpool&) = delete;
    MemberSpool& operator=(const MemberSpool&) = delete;

    // Starts a new member, dropping the last one. A member known to be larger than the limit goes
    // to a file from the start. False, with error(), when no place for it can be made.
    bool begin(std::uint64_t expectedSize = 0);
    // Adds bytes; when the memory limit would be passed, what is held moves to a temporary file in
    // $TMPDIR (or /tmp). False, with error(), on a write failure (the disk is full).
    bool append(std::span<const std::uint8_t> bytes);
    // Hands what append() buffered to the memory or file; path() reads all of it afterwards.
    bool finish();
    // A path that opens the bytes kept so far for reading; empty before begin().
    std::string path() const;
    std::uint64_t size() const { return size_; }
    bool inMemory() const { return file_.isOpen() && !inFile_; }
    int error() const { return error_; }
    // Frees the memory or the file.
    void clear();

private:
    bool moveToFile();
    bool fail(int error);

    std::uint64_t memoryLimit_;
    File file_;
    bool inFile_ = false;
    std::uint64_t size_ = 0;
    int error_ = 0;
};

} // namespace tovarel::platform
