// tovarel-cli: the command-line program for scripts and whole archives.
#include "cli/command_line.h"
#include "cli/convert_command.h"
#include "cli/info_command.h"
#include "cli/interruption.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace tovarel::cli;
    // Unsyncs the C++ streams from C stdio, so std::cout and std::cerr buffer on their own.
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const ParsedCommandLine parsed = parseCommandLine(arguments);
    // A command line that cannot be parsed exits with 2. The commands return 0 or 1.
    if (!parsed.options) {
        std::cerr << "tovarel-cli: " << parsed.error << "\nTry 'tovarel-cli --help'.\n";
        return 2;
    }
    switch (parsed.options->command) {
    case Command::Help:
        std::cout << usageText();
        return 0;
    case Command::Version:
        std::cout << "tovarel-cli " << TOVAREL_VERSION << '\n';
        return 0;
    case Command::Info:
        return runInfo(*parsed.options, std::cout, std::cerr);
    case Command::Convert:
    case Command::Soundtrack:
        // Only conversions install the signal handlers. Info keeps the default signal action, so
        // Ctrl+C ends it at once.
        watchForInterruption();
        return runConvert(*parsed.options, std::cout, std::cerr);
    }
    // Reached only for a command value outside the enum.
    return 2;
}
