// A number of bytes still allowed, shared by every thread: what the file layer's test seams count
// down, one for reads and one for writes.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tovarel::platform {

class ByteBudget {
public:
    // From now on `bytes` more may pass.
    void limit(std::uint64_t bytes);
    // No limit again (the normal case).
    void lift();
    // How many of `wanted` bytes may pass now.
    std::size_t allowance(std::size_t wanted) const;
    // Counts `bytes` that passed.
    void consume(std::size_t bytes);
    // The bytes still allowed; negative when there is no limit.
    std::int64_t remaining() const { return remaining_.load(); }

private:
    std::atomic<std::int64_t> remaining_{-1}; // negative: no limit
};

} // namespace tovarel::platform
