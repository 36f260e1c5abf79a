// Runs a program of ours in a child process, for end-to-end tests.
#pragma once

#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tovarel::testing {

struct ProgramRun {
    int status = -1; // the exit status, or 128 + the signal that ended it
    std::string out;
    std::string err;
};

// Runs `program` with `arguments` in `folder` and waits for it. When `signalWhen` is given, it is
// asked every few milliseconds while the child runs, and `signal` is sent to the child the first
// time it answers true.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& folder = ".", const std::function<bool()>& signalWhen = {},
                      int signal = SIGINT);

// Runs several programs at the same moment (each with its own arguments) and waits for all.
std::vector<ProgramRun> runTogether(const std::string& program, const std::vector<std::vector<std::string>>& argumentLists,
                                    const std::string& folder = ".");

} // namespace tovarel::testing
