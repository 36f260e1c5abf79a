// A number of bytes still allowed, shared by every thread.
#include "platform/byte_budget.h"

#include <algorithm>

namespace tovarel::platform {

// Capped at INT64_MAX so the stored count stays non-negative, since any negative value means no
// limit.
void ByteBudget::limit(std::uint64_t bytes) {
    remaining_.store(static_cast<std::int64_t>(std::min<std::uint64_t>(bytes, INT64_MAX)));
}

void ByteBudget::lift() { remaining_.store(-1); }

std::size_t ByteBudget::allowance(std::size_t wanted) const {
    const std::int64_t remaining = remaining_.load(std::memory_order_relaxed);
    if (remaining < 0)
        return wanted;
    return static_cast<std::size_t>(std::min<std::uint64_t>(wanted, static_cast<std::uint64_t>(remaining)));
}

void ByteBudget::consume(std::size_t bytes) {
    std::int64_t remaining = remaining_.load(std::memory_order_relaxed);
    // An unlimited budget is left alone. Otherwise at most what remains is taken, so the count
    // stops at 0 instead of going negative and lifting the limit. A failed compare_exchange_weak
    // reloads `remaining`, so a concurrent consume is taken into account on the retry.
    while (remaining >= 0) {
        const std::int64_t next = remaining - std::min<std::int64_t>(remaining, static_cast<std::int64_t>(bytes));
        if (remaining_.compare_exchange_weak(remaining, next))
            break;
    }
}

} // namespace tovarel::platform
