// A read-only memory mapping of a file.
#include "platform/file_mapping.h"

#include <sys/mman.h>
#include <utility>

namespace tovarel::platform {

FileMapping::~FileMapping() { reset(); }

FileMapping::FileMapping(FileMapping&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

FileMapping& FileMapping::operator=(FileMapping&& other) noexcept {
    if (this != &other) {
        reset();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

bool FileMapping::map(const File& file, std::size_t size) {
    reset();
    if (!file.isOpen() || size == 0)
        return false;
    void* address = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, file.descriptor(), 0);
    if (address == MAP_FAILED)
        return false;
    ::madvise(address, size, MADV_SEQUENTIAL);
    data_ = static_cast<const std::uint8_t*>(address);
    size_ = size;
    return true;
}

void FileMapping::reset() noexcept {
    if (data_)
        ::munmap(const_cast<std::uint8_t*>(data_), size_);
    data_ = nullptr;
    size_ = 0;
}

} // namespace tovarel::platform
