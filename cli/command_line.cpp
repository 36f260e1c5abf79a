// The command line of tovarel-cli: commands, options and paths.
#include "cli/command_line.h"

#include <array>
#include <string_view>

namespace tovarel::cli {
namespace {

struct CommandName {
    std::string_view name;
    Command command;
};

constexpr std::array kCommands = {
    CommandName{"info", Command::Info},
    CommandName{"help", Command::Help},
    CommandName{"--help", Command::Help},
    CommandName{"-h", Command::Help},
    CommandName{"--version", Command::Version},
};

} // namespace

std::string usageText() {
    return "Usage: tovarel-cli info [--json] PATH...\n"
           "       tovarel-cli --help | --version\n"
           "\n"
           "Takes the sound out of Flash movies (SWF) and Flash video (FLV).\n"
           "\n"
           "Commands:\n"
           "  info      print the properties of each movie\n"
           "\n"
           "Options:\n"
           "  --json    print one JSON object per file instead of one line of text\n"
           "  --        end of options: the arguments after it are paths\n"
           "\n"
           "Exit status: 0 when every file succeeded, 1 when any failed, 2 for a usage error.\n";
}

ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    ParsedCommandLine parsed;
    if (arguments.empty()) {
        parsed.error = "missing command";
        return parsed;
    }
    Options options;
    bool known = false;
    for (const CommandName& entry : kCommands) {
        if (arguments[0] == entry.name) {
            options.command = entry.command;
            known = true;
        }
    }
    if (!known) {
        parsed.error = "unknown command '" + arguments[0] + "'";
        return parsed;
    }
    if (options.command != Command::Info) {
        parsed.options = options;
        return parsed;
    }
    bool optionsEnded = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            options.paths.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--json") {
            options.json = true;
        } else {
            parsed.error = "unknown option '" + argument + "'";
            return parsed;
        }
    }
    if (options.paths.empty()) {
        parsed.error = "no PATH given";
        return parsed;
    }
    parsed.options = options;
    return parsed;
}

} // namespace tovarel::cli
