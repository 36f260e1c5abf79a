// The command line of tovarel-cli: commands, options and paths.
#pragma once

#include "core/output_format.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <optional>
#include <string>
#include <vector>

namespace tovarel::cli {

enum class Command { Info, Convert, Soundtrack, Help, Version };

struct Options {
    Command command = Command::Help;
    bool json = false;
    OutputOptions output;      // --to mp3 (default), wav, flac or native
    std::string outputFolder;  // convert: --out DIR; empty: beside each source
    std::size_t jobs = 1;      // convert: --jobs N; the number of processors by default
    bool quiet = false;        // convert: --quiet, nothing but errors
    bool keepTiming = false;   // convert: --keep-timing, gaps in stream sounds and FLV tracks kept
    bool exportNames = false;  // --names export: event sounds named as the movie exports them
    double soundtrackSeconds = 120; // soundtrack: --length SECONDS, how long a holding movie plays on
    bool keepTree = false;     // --keep-tree: outputs mirror each source's path under its PATH (needs --out)
    std::optional<std::pair<std::uint32_t, std::uint32_t>> shard; // --shard K/N: shard K of N
    bool shardAuto = false;    // --shard auto: the shard the cluster scheduler gives
    std::optional<std::uint32_t> shards; // --shards N, for --shard auto in a Kubernetes Indexed Job
    std::string reportPath;    // --report FILE: each source's JSON line appended as it finishes
    std::string resumePath;    // --resume FILE: the sources FILE records as done are skipped
    std::vector<std::string> paths;
};

// Either the options or the usage error to print (exit status 2).
struct ParsedCommandLine {
    std::optional<Options> options;
    std::string error;
};

ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments);

// The text of --help; its options are described from the table that parses them.
std::string usageText();

// The options `command` takes, as the table that parses them names them.
std::vector<std::string> optionNames(Command command);

} // namespace tovarel::cli
