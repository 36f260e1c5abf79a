// A read-only memory mapping of a file, released when the object dies.
#pragma once

#include "platform/file.h"

#include <cstddef>
#include <cstdint>

namespace tovarel::platform {

// Maps the first `size` bytes of an open file, with the pages read in at once. A large input is
// then used in place instead of being copied into memory of our own.
class FileMapping {
public:
    FileMapping() = default;
    ~FileMapping();
    FileMapping(FileMapping&& other) noexcept;
    FileMapping& operator=(FileMapping&& other) noexcept;
    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;

    // False when the file cannot be mapped (then read it instead).
    bool map(const File& file, std::size_t size);
    void reset() noexcept;

    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace tovarel::platform
