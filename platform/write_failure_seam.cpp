// A test hook in the file layer that makes writes fail after a given number of bytes.
#include "platform/write_failure_seam.h"

#include "platform/byte_budget.h"

namespace tovarel::platform {
namespace {

ByteBudget gWrites; // unlimited unless a test limits it

} // namespace

void failWritesAfter(std::uint64_t bytes) { gWrites.limit(bytes); }
void stopFailingWrites() { gWrites.lift(); }

std::uint64_t bytesWrittenBy(const std::function<void()>& work) {
    constexpr std::uint64_t kPlenty = std::uint64_t{1} << 50;
    gWrites.limit(kPlenty);
    work();
    const auto written = kPlenty - static_cast<std::uint64_t>(gWrites.remaining());
    gWrites.lift();
    return written;
}
std::size_t writeFailureSeamAllowance(std::size_t wanted) { return gWrites.allowance(wanted); }
void writeFailureSeamConsume(std::size_t written) { gWrites.consume(written); }

} // namespace tovarel::platform
