// A test hook in the file layer that makes writes fail after a given number of bytes.
#include "platform/write_failure_seam.h"

#include "platform/byte_budget.h"

namespace tovarel::platform {
namespace {

ByteBudget gWrites; // unlimited unless a test limits it

} // namespace

void failWritesAfter(std::uint64_t bytes) { gWrites.limit(bytes); }
void stopFailingWrites() { gWrites.lift(); }
std::size_t writeFailureSeamAllowance(std::size_t wanted) { return gWrites.allowance(wanted); }
void writeFailureSeamConsume(std::size_t written) { gWrites.consume(written); }

} // namespace tovarel::platform
