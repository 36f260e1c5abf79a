// Ctrl+C and SIGTERM handling.
#include "cli/interruption.h"

#include <atomic>
#include <csignal>

namespace tovarel::cli {
namespace {

std::atomic<bool> gInterrupted{false};
// A signal handler may only touch lock-free atomics, so a build where this flag needs a lock fails
// here.
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set from a signal handler");

extern "C" void onInterruption(int signal) {
    // exchange returns the earlier value, so the first signal only sets the flag. A second signal
    // restores the default action and raises the signal again, which ends the process.
    if (gInterrupted.exchange(true)) {
        // Asked twice: the user wants out now.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
}

} // namespace

void watchForInterruption() {
    struct sigaction action {};
    action.sa_handler = onInterruption;
    sigemptyset(&action.sa_mask);
    // With SA_RESTART, a system call interrupted by the signal is resumed rather than failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool interrupted() { return gInterrupted.load(); }

} // namespace tovarel::cli
