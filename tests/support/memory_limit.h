// Running a piece of a test in a child process with little address space, to show that it does
// not reserve memory a file merely asks for.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace tovarel::testing {

// True when the tests run under AddressSanitizer, which reserves terabytes of address space for
// itself, so that a limit on the address space cannot be applied.
bool addressSanitizerActive();

// Runs `work` in a child process whose address space may grow by `extraBytes` beyond what it uses
// at the start. Returns the child's exit status: 0 when `work` returned true, 1 when false, another
// value when it crashed; nothing when the limit cannot be applied.
std::optional<int> runWithAddressSpaceLimit(std::uint64_t extraBytes, const std::function<bool()>& work);

} // namespace tovarel::testing
