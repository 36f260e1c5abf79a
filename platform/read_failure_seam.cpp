// A test hook in the file layer that makes reads fail after a given number of bytes.
#include "platform/read_failure_seam.h"

#include <algorithm>
#include <atomic>

namespace tovarel::platform {
namespace {

// Bytes that reads may still deliver; negative when the seam is off (the normal case).
std::atomic<std::int64_t> gRemaining{-1};

} // namespace

void failReadsAfter(std::uint64_t bytes) {
    gRemaining.store(static_cast<std::int64_t>(std::min<std::uint64_t>(bytes, INT64_MAX)));
}

void stopFailingReads() { gRemaining.store(-1); }

std::size_t readFailureSeamAllowance(std::size_t wanted) {
    const std::int64_t remaining = gRemaining.load(std::memory_order_relaxed);
    if (remaining < 0)
        return wanted;
    return static_cast<std::size_t>(std::min<std::uint64_t>(wanted, static_cast<std::uint64_t>(remaining)));
}

void readFailureSeamConsume(std::size_t read) {
    std::int64_t remaining = gRemaining.load(std::memory_order_relaxed);
    while (remaining >= 0) {
        const std::int64_t next = remaining - std::min<std::int64_t>(remaining, static_cast<std::int64_t>(read));
        if (gRemaining.compare_exchange_weak(remaining, next))
            break;
    }
}

} // namespace tovarel::platform
