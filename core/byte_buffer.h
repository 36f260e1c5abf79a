// An owned, growable byte buffer that does not zero what it is about to overwrite.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace tovarel {

// Like std::vector<uint8_t> without value-initialisation: growing a buffer that a read or an
// inflate fills next costs no extra pass over the memory. Allocation failure is reported by
// return value, never thrown.
class ByteBuffer {
public:
    ByteBuffer() = default;

    std::uint8_t* data() { return data_.get(); }
    const std::uint8_t* data() const { return data_.get(); }
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }

    // Makes room for `capacity` bytes, keeping the contents; false when memory is short.
    bool reserve(std::size_t capacity) {
        if (capacity <= capacity_)
            return true;
        // realloc moves a large block by remapping its pages: growing a 128 MiB image to 256 MiB
        // never holds both copies at once, as allocating anew and copying would.
        void* grown = std::realloc(data_.get(), capacity);
        if (grown == nullptr)
            return false;
        static_cast<void>(data_.release());
        data_.reset(static_cast<std::uint8_t*>(grown));
        capacity_ = capacity;
        return true;
    }
    // Makes room for `needed` bytes, growing geometrically (at most to `limit`, at least to
    // `needed`) so that repeated small growth stays cheap.
    bool grow(std::size_t needed, std::size_t limit) {
        if (needed <= capacity_)
            return true;
        std::size_t target = capacity_ > limit / 2 ? limit : capacity_ * 2;
        if (target < needed)
            target = needed;
        return reserve(target);
    }
    // Sets the size; new bytes are left as they are. False when memory is short.
    bool resize(std::size_t size) {
        if (!reserve(size))
            return false;
        size_ = size;
        return true;
    }
    void clear() {
        data_.reset();
        size_ = capacity_ = 0;
    }

private:
    struct Free {
        void operator()(std::uint8_t* block) const { std::free(block); }
    };
    std::unique_ptr<std::uint8_t[], Free> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

} // namespace tovarel
