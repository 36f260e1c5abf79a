// How the Nellymoser codec shares a half-block's 198 bits among its 124 coefficients.
//
// Fixed-point throughout, with 32-bit integers that wrap and 16-bit quantities stored as such,
// as the codec's encoders compute it.
#include "audio/nellymoser_bit_allocation.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace tovarel::nellymoser {
namespace {

constexpr std::int32_t kOffsetReciprocal = 4228; // with kReciprocalShift: fixed-point 1/124
constexpr int kReciprocalShift = 19;
constexpr int kMaxSearchSteps = 19;

std::int32_t wrap32(std::int64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }
std::int16_t wrap16(std::int64_t value) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(value)); }

// Left shift for positive counts, arithmetic right shift for negative ones.
std::int32_t signedShift(std::int32_t value, int shift) {
    if (shift >= 0)
        return wrap32(static_cast<std::int64_t>(static_cast<std::uint32_t>(value) << std::min(shift, 31)));
    return value >> std::min(-shift, 31);
}

// The left shifts that bring |value| to the top bit below the sign (31 for zero); shifts value.
int headroom(std::int32_t& value) {
    if (value == 0)
        return 31;
    const auto magnitude = static_cast<std::uint32_t>(std::abs(static_cast<std::int64_t>(value)));
    const int shift = 30 - (31 - std::countl_zero(magnitude));
    value = wrap32(static_cast<std::int64_t>(value) * (std::int64_t{1} << std::max(shift, 0)));
    return shift;
}

int bitsFor(std::int16_t scaled, std::int16_t offset, int shift) {
    const std::int32_t b = ((std::int32_t{scaled} - offset) >> (shift - 1)) + 1;
    return std::clamp(b >> 1, 0, kMaxCoefficientBits);
}

// The scaled levels as runs of equal values: a level holds for a whole band, so the search below,
// which counts the bits of every coefficient up to twenty times, counts 23 runs instead of 124.
struct LevelRuns {
    std::array<std::int16_t, kCoefficients> value{};
    std::array<std::int16_t, kCoefficients> length{};
    int count = 0;

    explicit LevelRuns(const std::array<std::int16_t, kCoefficients>& scaled) {
        for (const std::int16_t level : scaled) {
            if (count > 0 && value[static_cast<std::size_t>(count - 1)] == level) {
                ++length[static_cast<std::size_t>(count - 1)];
            } else {
                value[static_cast<std::size_t>(count)] = level;
                length[static_cast<std::size_t>(count)] = 1;
                ++count;
            }
        }
    }
};

int countBits(const LevelRuns& runs, std::int32_t offset, int shift) {
    const std::int16_t offset16 = wrap16(offset);
    int total = 0;
    for (int run = 0; run < runs.count; ++run)
        total += bitsFor(runs.value[static_cast<std::size_t>(run)], offset16, shift) * runs.length[static_cast<std::size_t>(run)];
    return total;
}

} // namespace

BitAllocation allocateBits(const std::array<float, kCoefficients>& levels) {
    float largest = 0.0f;
    for (const float level : levels)
        largest = std::max(largest, level);
    std::int32_t maximum = static_cast<std::int32_t>(largest);
    const int levelShift = headroom(maximum) - 16;

    // Levels scaled to 16 bits and weighted by 3/4.
    std::array<std::int16_t, kCoefficients> scaled{};
    std::int32_t sum = 0;
    for (int k = 0; k < kCoefficients; ++k) {
        const std::int16_t shifted = wrap16(signedShift(static_cast<std::int32_t>(levels[static_cast<std::size_t>(k)]), levelShift));
        scaled[static_cast<std::size_t>(k)] = wrap16((3 * std::int32_t{shifted}) >> 2);
        sum = wrap32(std::int64_t{sum} + scaled[static_cast<std::size_t>(k)]);
    }
    const int shift = levelShift + 11;

    // First guess of the offset: the mean surplus over 198 bits, via the reciprocal of 124.
    std::int32_t surplus = wrap32(std::int64_t{sum} - wrap32(std::int64_t{kDetailBits} << shift));
    const int surplusShift = shift + headroom(surplus);
    std::int32_t offset = (kOffsetReciprocal * (surplus >> 16)) >> 15;
    offset = signedShift(offset, shift - surplusShift - kReciprocalShift + 31);

    const LevelRuns runs(scaled);
    int total = countBits(runs, offset, shift);
    if (total != kDetailBits) {
        // Step the offset until the count crosses 198, with a step from the current error.
        std::int32_t error = wrap16(total - kDetailBits);
        int doublings = 0;
        for (; std::abs(error) <= 16383; ++doublings)
            error *= 2;
        std::int32_t step = signedShift((error * kOffsetReciprocal) >> 15, shift + 15 - doublings - kReciprocalShift);

        std::int32_t previous = offset;
        int previousTotal = total;
        int evaluation = 1;
        for (; evaluation <= kMaxSearchSteps; ++evaluation) {
            previous = offset;
            offset = wrap32(std::int64_t{offset} + step);
            previousTotal = total;
            total = countBits(runs, offset, shift);
            if ((total - kDetailBits) * (previousTotal - kDetailBits) <= 0)
                break;
        }

        // Bisect between the last two offsets, with the evaluations the stepping left.
        std::int32_t big = offset, small = previous;
        int bigTotal = total, smallTotal = previousTotal;
        if (total <= kDetailBits) {
            std::swap(big, small);
            std::swap(bigTotal, smallTotal);
        }
        for (; total != kDetailBits && evaluation <= kMaxSearchSteps; ++evaluation) {
            const std::int32_t middle = wrap32((std::int64_t{big} + small) >> 1);
            total = countBits(runs, middle, shift);
            if (total > kDetailBits) {
                big = middle;
                bigTotal = total;
            } else {
                small = middle;
                smallTotal = total;
            }
        }
        if (std::abs(bigTotal - kDetailBits) < std::abs(smallTotal - kDetailBits)) {
            offset = big;
            total = bigTotal;
        } else {
            offset = small;
            total = smallTotal;
        }
    }

    BitAllocation allocation;
    const std::int16_t offset16 = wrap16(offset);
    for (int k = 0; k < kCoefficients; ++k)
        allocation.bits[static_cast<std::size_t>(k)] = bitsFor(scaled[static_cast<std::size_t>(k)], offset16, shift);

    // Too many bits: keep the lowest coefficients' widths up to exactly 198.
    if (total > kDetailBits) {
        int running = 0;
        for (int& bits : allocation.bits) {
            if (running >= kDetailBits) {
                bits = 0;
                continue;
            }
            running += bits;
            if (running > kDetailBits)
                bits -= running - kDetailBits;
        }
        total = kDetailBits;
    }
    allocation.spare = kDetailBits - total;
    return allocation;
}

} // namespace tovarel::nellymoser
