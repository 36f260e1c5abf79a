// A test hook in the file layer: makes reads fail after a given number of bytes, as a failing disk does.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tovarel::platform {

// From now on, all file reads together may deliver `bytes` more bytes; every read after that fails
// with an input/output error (EIO). For tests of disks that fail while a file is read.
void failReadsAfter(std::uint64_t bytes);
// Lets reads succeed again.
void stopFailingReads();

// Used by the file layer: how many of `wanted` bytes the next read may deliver, and what it delivered.
std::size_t readFailureSeamAllowance(std::size_t wanted);
void readFailureSeamConsume(std::size_t read);

} // namespace tovarel::platform
