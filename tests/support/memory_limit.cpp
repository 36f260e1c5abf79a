// Running a piece of a test in a child process with little address space.
#include "tests/support/memory_limit.h"

#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tovarel::testing {

// Settled at compile time: GCC defines __SANITIZE_ADDRESS__, and Clang reports it through
// __has_feature.
bool addressSanitizerActive() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

std::optional<int> runWithAddressSpaceLimit(std::uint64_t extraBytes, const std::function<bool()>& work) {
    // Under the sanitizer the work is not run at all, and nullopt comes back, just as for a failed
    // fork.
    if (addressSanitizerActive())
        return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        long pages = 0;
        // The first field of /proc/self/statm is the total program size in pages; if it cannot be
        // read, the child exits with 3.
        if (std::ifstream statm("/proc/self/statm"); !(statm >> pages))
            ::_exit(3);
        rlimit limit{};
        ::getrlimit(RLIMIT_AS, &limit);
        // The soft limit becomes the current size plus extraBytes, so the child can grow by only
        // that much; the hard limit stays as getrlimit read it.
        limit.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + extraBytes;
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            ::_exit(3);
        ::_exit(work() ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return std::nullopt;
    // A death by signal is reported as 128 + signal, the same convention ProgramRun uses.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace tovarel::testing
