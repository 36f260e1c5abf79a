// The command line of tovarel-cli: commands, options and paths.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tovarel::cli {

enum class Command { Info, Help, Version };

struct Options {
    Command command = Command::Help;
    bool json = false;
    std::vector<std::string> paths;
};

// Either the options or the usage error to print (exit status 2).
struct ParsedCommandLine {
    std::optional<Options> options;
    std::string error;
};

ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments);

// The text of --help.
std::string usageText();

} // namespace tovarel::cli
