// The command line of tovarel-cli: commands, options and paths.
#include "cli/command_line.h"

#include "cli/shards.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <thread>
#include <string_view>

namespace tovarel::cli {
namespace {

struct CommandName {
    std::string_view name;
    Command command;
};

constexpr std::array kCommands = {
    CommandName{"info", Command::Info},         CommandName{"convert", Command::Convert},
    CommandName{"soundtrack", Command::Soundtrack},
    CommandName{"help", Command::Help},         CommandName{"--help", Command::Help},
    CommandName{"-h", Command::Help},           CommandName{"--version", Command::Version},
};

// The commands an option is for, as bits.
constexpr unsigned kInfo = 1, kConvert = 2, kSoundtrack = 4;

constexpr unsigned bitOf(Command command) {
    return command == Command::Info ? kInfo : command == Command::Convert ? kConvert : command == Command::Soundtrack ? kSoundtrack : 0;
}

// An option: its name, whether it takes a value, the commands that accept it, and what it sets.
struct OptionRule {
    std::string_view name;
    bool takesValue;
    unsigned commands;
    // Applies the option; returns an error text or nothing.
    std::optional<std::string> (*apply)(Options&, const std::string& value);
};

constexpr std::array kOptions = {
    OptionRule{"--json", false, kInfo | kConvert | kSoundtrack,
               [](Options& o, const std::string&) -> std::optional<std::string> {
                   o.json = true;
                   return std::nullopt;
               }},
    OptionRule{"--to", true, kConvert | kSoundtrack,
               [](Options& o, const std::string& value) -> std::optional<std::string> {
                   if (value != "mp3" && value != "wav")
                       return "--to takes mp3 or wav, not '" + value + "'";
                   o.toMp3 = value == "mp3";
                   return std::nullopt;
               }},
    OptionRule{"--jobs", true, kConvert | kSoundtrack,
               [](Options& o, const std::string& value) -> std::optional<std::string> {
                   char* end = nullptr;
                   const long jobs = std::strtol(value.c_str(), &end, 10);
                   if (value.empty() || *end != '\0' || jobs < 1 || jobs > 1024)
                       return "--jobs takes a number from 1 to 1024, not '" + value + "'";
                   o.jobs = static_cast<std::size_t>(jobs);
                   return std::nullopt;
               }},
    OptionRule{"--quiet", false, kConvert | kSoundtrack,
               [](Options& o, const std::string&) -> std::optional<std::string> {
                   o.quiet = true;
                   return std::nullopt;
               }},
    OptionRule{"--keep-timing", false, kConvert,
               [](Options& o, const std::string&) -> std::optional<std::string> {
                   o.keepTiming = true;
                   return std::nullopt;
               }},
    OptionRule{"--names", true, kConvert,
               [](Options& o, const std::string& value) -> std::optional<std::string> {
                   if (value != "export" && value != "number")
                       return "--names takes export or number, not '" + value + "'";
                   o.exportNames = value == "export";
                   return std::nullopt;
               }},
    OptionRule{"--keep-tree", false, kConvert | kSoundtrack,
               [](Options& o, const std::string&) -> std::optional<std::string> {
                   o.keepTree = true;
                   return std::nullopt;
               }},
    OptionRule{"--shard", true, kConvert | kSoundtrack,
               [](Options& o, const std::string& value) -> std::optional<std::string> {
                   if (value == "auto") {
                       o.shardAuto = true;
                       return std::nullopt;
                   }
                   const auto shard = parseShard(value);
                   if (!shard)
                       return "--shard takes K/N (0 <= K < N) or auto, not '" + value + "'";
                   o.shard = std::make_pair(shard->index, shard->count);
                   return std::nullopt;
               }},
    OptionRule{"--shards", true, kConvert | kSoundtrack,
               [](Options& o, const std::string& value) -> std::optional<std::string> {
                   const auto shard = parseShard("0/" + value);
                   if (!shard)
                       return "--shards takes a number from 1 on, not '" + value + "'";
                   o.shards = shard->count;
                   return std::nullopt;
               }},
    OptionRule{"--report", true, kConvert | kSoundtrack,
               [](Options& o, const std::string& value) -> std::optional<std::string> {
                   if (value.empty())
                       return std::string("--report takes a file");
                   o.reportPath = value;
                   return std::nullopt;
               }},
    OptionRule{"--resume", true, kConvert | kSoundtrack,
               [](Options& o, const std::string& value) -> std::optional<std::string> {
                   if (value.empty())
                       return std::string("--resume takes a file");
                   o.resumePath = value;
                   return std::nullopt;
               }},
    OptionRule{"--out", true, kConvert | kSoundtrack,
               [](Options& o, const std::string& value) -> std::optional<std::string> {
                   if (value.empty())
                       return std::string("--out takes a folder");
                   o.outputFolder = value;
                   return std::nullopt;
               }},
};

} // namespace

std::string usageText() {
    return "Usage: tovarel-cli info [--json] PATH...\n"
           "       tovarel-cli convert [--to mp3|wav] [--out DIR [--keep-tree]] [--keep-timing]\n"
           "                           [--names export|number] [--jobs N] [--json] [--quiet]\n"
           "                           [--shard K/N|auto] [--report FILE] [--resume FILE] PATH...\n"
           "       tovarel-cli soundtrack [--to mp3|wav] [--out DIR [--keep-tree]] [--jobs N] [--json]\n"
           "                              [--quiet] [--shard K/N|auto] [--report FILE] [--resume FILE] PATH...\n"
           "       tovarel-cli --help | --version\n"
           "\n"
           "Takes the sound out of Flash movies (SWF) and Flash video (FLV) and saves it as MP3 or WAV.\n"
           "A PATH is an .swf or .flv file, a folder whose tree is searched for them, or a packed\n"
           "collection (.zip, .7z, .tar, .tar.gz, .tgz, .tar.bz2, .tar.xz) whose movies are read\n"
           "without unpacking it; their outputs go into a folder named after the archive that\n"
           "mirrors the members' paths.\n"
           "\n"
           "Commands:\n"
           "  info        print the properties of each movie and the sounds in it\n"
           "  convert     write every sound of each movie as an MP3 or WAV file, beside the movie\n"
           "              (or, when that folder cannot be written, in the documents folder)\n"
           "  soundtrack  write each movie's soundtrack as it was heard, its sounds mixed where its\n"
           "              frames play them, to NAME_soundtrack.mp3 or .wav (44.1 kHz stereo); an FLV\n"
           "              file gives its track with its timing kept. Sounds started by scripts or\n"
           "              buttons are not in it\n"
           "\n"
           "Options:\n"
           "  --to mp3|wav   the type of the files written (default: mp3)\n"
           "  --out DIR      write into DIR (made when missing) instead of beside each movie\n"
           "  --keep-tree    with --out: mirror each source's path under the PATH it was found in\n"
           "  --keep-timing  keep the timing of stream sounds and FLV tracks: where the movie or\n"
           "                 clip was silent between pieces of sound, the file is silent too,\n"
           "                 instead of the pieces being joined end to end\n"
           "  --names export|number\n"
           "                 export: name the event sounds a movie exports MOVIE_NAME.mp3;\n"
           "                 number (the default): number every sound\n"
           "  --jobs N       convert up to N files at once (default: the number of processors);\n"
           "                 the files written are the same as with --jobs 1\n"
           "  --json         print one JSON object per file instead of one line of text\n"
           "  --quiet        print nothing but errors\n"
           "  --shard K/N    convert only shard K (0 to N-1) of N, split by a stable hash of the\n"
           "                 paths; --shard auto takes K and N from a Slurm job array or, with\n"
           "                 --shards N, a Kubernetes Indexed Job (see docs/cluster.md)\n"
           "  --report FILE  append each source's JSON line to FILE as it finishes\n"
           "  --resume FILE  skip the sources FILE records as done\n"
           "  --             end of options: the arguments after it are paths\n"
           "\n"
           "Ctrl+C stops the conversions that are running and removes what they wrote.\n"
           "Exit status: 0 when every file succeeded, 1 when any failed, 2 for a usage error,\n"
           "130 when interrupted.\n";
}

ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    ParsedCommandLine parsed;
    if (arguments.empty()) {
        parsed.error = "missing command";
        return parsed;
    }
    Options options;
    options.jobs = std::max(1u, std::thread::hardware_concurrency());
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
    if (options.command == Command::Help || options.command == Command::Version) {
        parsed.options = options;
        return parsed;
    }
    bool optionsEnded = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            options.paths.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // "--to=wav" and "--to wav" alike.
        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const OptionRule* option = nullptr;
        for (const OptionRule& candidate : kOptions) {
            const bool accepted = (candidate.commands & bitOf(options.command)) != 0;
            if (candidate.name == name && accepted)
                option = &candidate;
        }
        if (!option) {
            parsed.error = "unknown option '" + name + "'";
            return parsed;
        }
        std::string value;
        if (option->takesValue) {
            if (equals != std::string::npos) {
                value = argument.substr(equals + 1);
            } else if (i + 1 < arguments.size()) {
                value = arguments[++i];
            } else {
                parsed.error = name + " needs a value";
                return parsed;
            }
        } else if (equals != std::string::npos) {
            parsed.error = name + " takes no value";
            return parsed;
        }
        if (const auto error = option->apply(options, value)) {
            parsed.error = *error;
            return parsed;
        }
    }
    if (options.paths.empty()) {
        parsed.error = "no PATH given";
        return parsed;
    }
    if (options.keepTree && options.outputFolder.empty()) {
        parsed.error = "--keep-tree needs --out";
        return parsed;
    }
    parsed.options = options;
    return parsed;
}

} // namespace tovarel::cli
