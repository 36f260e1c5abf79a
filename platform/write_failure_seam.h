// A test hook in the file layer: makes writes fail after a given number of bytes, as a full disk does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace tovarel::platform {

// From now on, all file writes together may store `bytes` more bytes; every write after that fails
// with "no space left on device". For tests of full disks.
void failWritesAfter(std::uint64_t bytes);
// Lets writes succeed again.
void stopFailingWrites();
// The bytes all file writes together stored while `work` ran (no write fails meanwhile).
std::uint64_t bytesWrittenBy(const std::function<void()>& work);

// Used by the file layer: how many of `wanted` bytes the next write may store, and what it stored.
std::size_t writeFailureSeamAllowance(std::size_t wanted);
void writeFailureSeamConsume(std::size_t written);

} // namespace tovarel::platform
