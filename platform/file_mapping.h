// A read-only memory mapping of part of a file that survives the file being shortened meanwhile.
#pragma once

#include "platform/file.h"

#include <cstddef>
#include <cstdint>

namespace tovarel::platform {

// Maps `size` bytes of an open file from `offset` (a multiple of the page size). A large input is
// then used in place instead of being copied into memory of our own.
//
// A mapped file that another program shortens (a rewrite, a pulled USB stick, a share gone away)
// raises SIGBUS on the next read of a page it no longer has, which would kill the process. While
// a FileMapping lives, such a fault is caught: the pages from the vanished one to the end of the
// mapping are replaced by zeros, the read goes on, and changed() tells that the bytes cannot be
// trusted. SIGBUS anywhere else keeps its usual effect.
class FileMapping {
public:
    FileMapping() = default;
    ~FileMapping();
    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;

    // False when the file cannot be mapped (then read it instead). `populate` reads every page
    // in at once, for a mapping that will be read whole.
    bool map(const File& file, std::uint64_t offset, std::size_t size, bool populate);
    void reset() noexcept;

    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    // True once a page of the mapping vanished from the file.
    bool changed() const;

    static std::size_t pageSize();

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    int slot_ = -1; // where the fault handler finds this mapping
};

// For tests: while set, every map() fails, as on a file system that cannot map files, so that
// the callers' reading path is taken.
void refuseMappingsForTesting(bool refuse);

} // namespace tovarel::platform
