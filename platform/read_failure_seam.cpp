// A test hook in the file layer that makes reads fail after a given number of bytes.
#include "platform/read_failure_seam.h"

#include "platform/byte_budget.h"

namespace tovarel::platform {
namespace {

ByteBudget gReads; // unlimited unless a test limits it

} // namespace

void failReadsAfter(std::uint64_t bytes) { gReads.limit(bytes); }
void stopFailingReads() { gReads.lift(); }
std::size_t readFailureSeamAllowance(std::size_t wanted) { return gReads.allowance(wanted); }
void readFailureSeamConsume(std::size_t read) { gReads.consume(read); }

} // namespace tovarel::platform
