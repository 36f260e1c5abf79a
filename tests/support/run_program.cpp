// Runs a program of ours in a child process.
#include "tests/support/run_program.h"

#include "tests/support/test_files.h"
#include "tests/support/swf_builder.h"

#include <fcntl.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tovarel::testing {

// One thread per argument list, each writing only its own slot of runs, so no lock is needed; the
// by-reference capture stays valid because every thread is joined before returning.
std::vector<ProgramRun> runTogether(const std::string& program, const std::vector<std::vector<std::string>>& argumentLists,
                                    const std::string& folder) {
    std::vector<std::thread> threads;
    std::vector<ProgramRun> runs(argumentLists.size());
    for (std::size_t i = 0; i < argumentLists.size(); ++i)
        threads.emplace_back([&, i] { runs[i] = runProgram(program, argumentLists[i], folder); });
    for (std::thread& thread : threads)
        thread.join();
    return runs;
}

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder,
                      const std::function<bool()>& signalWhen, int signal) {
    // The child's standard output and error go to files in a temporary folder, and the parent
    // reads them once the child has ended.
    TempFolder capture;
    const std::string outPath = capture.file("out"), errPath = capture.file("err");
    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // If redirection or the change into folder fails, the child exits with 127 before exec,
        // the same code a failed execv gives below.
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 || ::chdir(folder.c_str()) != 0)
            ::_exit(127);
        std::vector<char*> argv;
        // argv[0] is the program path, and the array ends with nullptr, as execv requires.
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    // With no predicate the child counts as signalled from the start, so waitpid blocks; otherwise
    // it polls with WNOHANG, asks signalWhen every 2 ms, sends the signal once, and then blocks.
    bool signalled = !signalWhen;
    for (;;) {
        const pid_t done = ::waitpid(child, &status, signalled ? 0 : WNOHANG);
        if (done == child)
            break;
        if (!signalled && signalWhen()) {
            ::kill(child, signal);
            signalled = true;
        } else if (!signalled) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    ProgramRun run;
    // A normal exit gives its exit code, and a death by signal gives 128 + signal; for example,
    // SIGINT (2) gives 130.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Read only after waitpid returned, when the child has finished writing both files.
    const Bytes out = readFile(outPath), err = readFile(errPath);
    run.out.assign(out.begin(), out.end());
    run.err.assign(err.begin(), err.end());
    return run;
}

} // namespace tovarel::testing
