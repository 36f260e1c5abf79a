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

// Pairs a first argument with its command; several spellings lead to Help.
struct CommandName {
    std::string_view name;
    Command command;
};

// parseCommandLine scans every entry and keeps the last one that matches; the names are distinct,
// so at most one can match.
constexpr std::array kCommands = {
    CommandName{"info", Command::Info},         CommandName{"convert", Command::Convert},
    CommandName{"soundtrack", Command::Soundtrack},
    CommandName{"help", Command::Help},         CommandName{"--help", Command::Help},
    CommandName{"-h", Command::Help},           CommandName{"--version", Command::Version},
};

// The commands an option is for, as bits.
constexpr unsigned kInfo = 1, kConvert = 2, kSoundtrack = 4;

// The option bit of a command; Help and Version give 0, so no option accepts them.
constexpr unsigned bitOf(Command command) {
    return command == Command::Info ? kInfo : command == Command::Convert ? kConvert : command == Command::Soundtrack ? kSoundtrack : 0;
}

// An option: its name, the value it takes (empty: none), the commands that accept it, what it
// sets, and its lines in --help (none: described with another option).
struct OptionRule {
    std::string_view name;
    std::string_view value;
    // A mask of kInfo, kConvert and kSoundtrack.
    unsigned commands;
    // Applies the option; returns an error text or nothing.
    std::optional<std::string> (*apply)(Options&, const std::string& value);
    // Lines separated by '\n'. It is empty for --shards, which optionsHelp then leaves out.
    std::string_view help;

    bool takesValue() const { return !value.empty(); }
};

// In the order --help lists them.
constexpr std::array kOptions = {
    OptionRule{"--to", "mp3|wav|flac|native", kConvert | kSoundtrack,
               [](Options& o, const std::string& value) -> std::optional<std::string> {
                   // An empty result means the name is none of the formats.
                   const auto format = outputFormatNamed(value);
                   if (!format)
                       return "--to takes mp3, wav, flac or native, not '" + value + "'";
                   o.output.format = *format;
                   return std::nullopt;
               },
               "the type of the files written (default: mp3): mp3 copies MP3 sound\n"
               "and encodes the rest; wav and flac decode every sound (flac is\n"
               "lossless and about half the size); native keeps each sound in the\n"
               "codec the movie stored it in: MP3 as .mp3, AAC as .m4a, Speex as\n"
               ".spx, and the codecs without a container of their own (PCM, ADPCM,\n"
               "Nellymoser, G.711) as FLAC. A soundtrack is a mix: native writes FLAC"},
    OptionRule{"--gapless", "", kConvert | kSoundtrack,
               [](Options& o, const std::string&) -> std::optional<std::string> {
                   o.output.gapless = true;
                   return std::nullopt;
               },
               "every file plays exactly the samples the movie plays: copied MP3\n"
               "gets an Info frame that says where its sound starts and ends (the\n"
               "movie's SeekSamples and SampleCount), encoded MP3 gets LAME's, and\n"
               "MP3 decoded to WAV or FLAC is cut to that range (a WAV of a sound\n"
               "the movie loops carries the loop in a smpl chunk); a sound whose\n"
               "figures cannot be right keeps its frames' length and says why"},
    OptionRule{"--tags", "", kConvert,
               [](Options& o, const std::string&) -> std::optional<std::string> {
                   o.output.tags = true;
                   return std::nullopt;
               },
               "tag each file with where it came from: the title (the sound's\n"
               "export name, or \"Sound 12\", \"Stream in sprite 5\"), the album (the\n"
               "movie's file name), the track (the file's number) and a comment"},
    OptionRule{"--length", "SECONDS", kSoundtrack,
               [](Options& o, const std::string& value) -> std::optional<std::string> {
                   char* end = nullptr;
                   const double seconds = std::strtod(value.c_str(), &end);
                   // The empty check is needed because strtod consumes nothing from "" and leaves
                   // `end` on the terminator. `*end != '\0'` rejects trailing text such as "90s",
                   // and !(seconds > 0) rejects zero, negative values and NaN. For example, "90"
                   // is stored as 90.
                   if (value.empty() || *end != '\0' || !(seconds > 0) || seconds > 86400)
                       return "--length takes a number of seconds from 0 to 86400, not '" + value + "'";
                   o.soundtrackSeconds = seconds;
                   return std::nullopt;
               },
               "how long a soundtrack goes on when the movie stops on a frame, or\n"
               "loops or keeps starting sounds by script, counted from its start\n"
               "(default: 120, room for a music loop to play more than once); the\n"
               "sounds still playing there fade out over the last second. One pass\n"
               "of the main timeline always plays whole"},
    OptionRule{"--out", "DIR", kConvert | kSoundtrack,
               [](Options& o, const std::string& value) -> std::optional<std::string> {
                   // An empty value only arrives from "--out=" or an empty next argument.
                   if (value.empty())
                       return std::string("--out takes a folder");
                   o.outputFolder = value;
                   return std::nullopt;
               },
               "write into DIR (made when missing) instead of beside each movie"},
    OptionRule{"--keep-tree", "", kConvert | kSoundtrack,
               [](Options& o, const std::string&) -> std::optional<std::string> {
                   o.keepTree = true;
                   return std::nullopt;
               },
               "with --out: mirror each source's path under the PATH it was found in"},
    OptionRule{"--keep-timing", "", kConvert,
               [](Options& o, const std::string&) -> std::optional<std::string> {
                   o.keepTiming = true;
                   return std::nullopt;
               },
               "keep the timing of stream sounds and FLV tracks: where the movie or\n"
               "clip was silent between pieces of sound, the file is silent too,\n"
               "instead of the pieces being joined end to end"},
    OptionRule{"--names", "export|number", kConvert,
               [](Options& o, const std::string& value) -> std::optional<std::string> {
                   // Only these two exact words are accepted.
                   if (value != "export" && value != "number")
                       return "--names takes export or number, not '" + value + "'";
                   // "number" stores false.
                   o.exportNames = value == "export";
                   return std::nullopt;
               },
               "export: name the event sounds a movie exports MOVIE_NAME.mp3;\n"
               "number (the default): number every sound"},
    OptionRule{"--jobs", "N", kConvert | kSoundtrack,
               [](Options& o, const std::string& value) -> std::optional<std::string> {
                   char* end = nullptr;
                   const long jobs = std::strtol(value.c_str(), &end, 10);
                   // The same checks as --length: "4x", "" and "0" are rejected, and "8" gives 8
                   // jobs.
                   if (value.empty() || *end != '\0' || jobs < 1 || jobs > 1024)
                       return "--jobs takes a number from 1 to 1024, not '" + value + "'";
                   o.jobs = static_cast<std::size_t>(jobs);
                   return std::nullopt;
               },
               "convert up to N files at once (default: the number of processors);\n"
               "the files written are the same as with --jobs 1"},
    OptionRule{"--json", "", kInfo | kConvert | kSoundtrack,
               [](Options& o, const std::string&) -> std::optional<std::string> {
                   o.json = true;
                   return std::nullopt;
               },
               "print one JSON object per file instead of one line of text"},
    OptionRule{"--quiet", "", kConvert | kSoundtrack,
               [](Options& o, const std::string&) -> std::optional<std::string> {
                   o.quiet = true;
                   return std::nullopt;
               },
               "print nothing but errors"},
    OptionRule{"--shard", "K/N", kConvert | kSoundtrack,
               [](Options& o, const std::string& value) -> std::optional<std::string> {
                   // "auto" is tested before parseShard sees the value; it sets only shardAuto and
                   // leaves `shard` as it was.
                   if (value == "auto") {
                       o.shardAuto = true;
                       return std::nullopt;
                   }
                   // An empty result means the text was refused.
                   const auto shard = parseShard(value);
                   if (!shard)
                       return "--shard takes K/N (0 <= K < N) or auto, not '" + value + "'";
                   o.shard = std::make_pair(shard->index, shard->count);
                   return std::nullopt;
               },
               "convert only shard K (0 to N-1) of N, split by a stable hash of the\n"
               "paths; --shard auto takes K and N from a Slurm job array or, with\n"
               "--shards N, a Kubernetes Indexed Job (see docs/cluster.md)"},
    OptionRule{"--shards", "N", kConvert | kSoundtrack,
               [](Options& o, const std::string& value) -> std::optional<std::string> {
                   // Reuses parseShard by building "0/N" and keeping only the count, so "--shards
                   // 8" parses "0/8" and stores 8.
                   const auto shard = parseShard("0/" + value);
                   if (!shard)
                       return "--shards takes a number from 1 on, not '" + value + "'";
                   o.shards = shard->count;
                   return std::nullopt;
               },
               ""},
    OptionRule{"--report", "FILE", kConvert | kSoundtrack,
               [](Options& o, const std::string& value) -> std::optional<std::string> {
                   if (value.empty())
                       return std::string("--report takes a file");
                   o.reportPath = value;
                   return std::nullopt;
               },
               "append each source's JSON line to FILE as it finishes"},
    OptionRule{"--resume", "FILE", kConvert | kSoundtrack,
               [](Options& o, const std::string& value) -> std::optional<std::string> {
                   if (value.empty())
                       return std::string("--resume takes a file");
                   o.resumePath = value;
                   return std::nullopt;
               },
               "skip the sources FILE records as done"},
};

// The options' lines of --help: the name and value in a column of their own, the help beside
// them, or below when they do not fit.
std::string optionsHelp() {
    // Help text starts at column 17, after the two-space indent and the head.
    constexpr std::size_t kIndent = 2, kHelpColumn = 17;
    std::string text;
    const auto describe = [&](std::string_view head, std::string_view help) {
        std::string line = std::string(kIndent, ' ').append(head);
        // A head that would leave fewer than two spaces before column 17 goes on a line of its
        // own. For example, "  --to mp3|wav|flac|native" is 26 characters, so its help starts on
        // the next line. "  --gapless" is 11, and 11 + 2 <= 17, so its help starts beside it.
        if (line.size() + 2 > kHelpColumn) {
            text += line + "\n";
            line.clear();
        }
        // `<=` lets the last piece, which has no '\n' after it, be printed. When find returns
        // npos, min makes that piece end at help.size().
        for (std::size_t start = 0; start <= help.size();) {
            const std::size_t end = std::min(help.find('\n', start), help.size());
            // Pads the head to column 17. After the first piece the line is empty, so later pieces
            // get 17 spaces.
            line.resize(kHelpColumn, ' ');
            text += line.append(help.substr(start, end - start)) + "\n";
            line.clear();
            // Past the last piece, start becomes help.size() + 1 and the loop ends.
            start = end + 1;
        }
    };
    // Options with empty help, here only --shards, get no lines of their own.
    for (const OptionRule& option : kOptions) {
        if (!option.help.empty())
            describe(option.takesValue() ? std::string(option.name) + " " + std::string(option.value) : std::string(option.name),
                     option.help);
    }
    // "--" is not in kOptions; parseCommandLine handles it directly.
    describe("--", "end of options: the arguments after it are paths");
    return text;
}

} // namespace

// The options section is rebuilt by optionsHelp on each call.
std::string usageText() {
    return "Usage: tovarel-cli info [--json] PATH...\n"
           "       tovarel-cli convert [--to mp3|wav|flac|native] [--gapless] [--tags] [--out DIR [--keep-tree]]\n"
           "                           [--keep-timing] [--names export|number] [--jobs N] [--json] [--quiet]\n"
           "                           [--shard K/N|auto] [--report FILE] [--resume FILE] PATH...\n"
           "       tovarel-cli soundtrack [--to mp3|wav|flac] [--gapless] [--length SECONDS] [--out DIR [--keep-tree]]\n"
           "                              [--jobs N] [--json] [--quiet] [--shard K/N|auto] [--report FILE] [--resume FILE] PATH...\n"
           "       tovarel-cli --help | --version\n"
           "\n"
           "Takes the sound out of Flash movies (SWF) and Flash video (FLV) and saves it as MP3, WAV or\n"
           "FLAC, or in the codec it was stored in.\n"
           "A PATH is an .swf or .flv file, a folder whose tree is searched for them, or a packed\n"
           "collection (.zip, .7z, .tar, .tar.gz, .tgz, .tar.bz2, .tar.xz) whose movies are read\n"
           "without unpacking it; their outputs go into a folder named after the archive that\n"
           "mirrors the members' paths.\n"
           "\n"
           "Commands:\n"
           "  info        print the properties of each movie and the sounds in it\n"
           "  convert     write every sound of each movie as a file of its own, beside the movie\n"
           "              (or, when that folder cannot be written, in the documents folder)\n"
           "  soundtrack  write each movie's soundtrack as a viewer who touches nothing hears it, its\n"
           "              sounds mixed where its frames and scripts (ActionScript 1, 2 and 3) play\n"
           "              them, to NAME_soundtrack.mp3, .wav or .flac (44.1 kHz stereo); an FLV file\n"
           "              gives its track with its timing kept. Sounds started by buttons or keys are\n"
           "              not in it\n"
           "\n"
           "Options:\n" +
           optionsHelp() +
           "\n"
           "Ctrl+C stops the conversions that are running and removes what they wrote.\n"
           "Exit status: 0 when every file succeeded, 1 when any failed, 2 for a usage error,\n"
           "130 when interrupted.\n";
}

// The names of the options the command accepts, in kOptions order. Help and Version give an empty
// list, since bitOf gives them 0.
std::vector<std::string> optionNames(Command command) {
    std::vector<std::string> names;
    for (const OptionRule& option : kOptions) {
        if ((option.commands & bitOf(command)) != 0)
            names.emplace_back(option.name);
    }
    return names;
}

// The first argument picks the command, and each later argument is then either a path or an option
// applied to Options. The first error found returns at once, with only the error text set, so
// later arguments are never examined.
ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    ParsedCommandLine parsed;
    if (arguments.empty()) {
        parsed.error = "missing command";
        return parsed;
    }
    Options options;
    // hardware_concurrency returns 0 when the count is unknown; max keeps the default at 1 or
    // more. A later --jobs overrides it.
    options.jobs = std::max(1u, std::thread::hardware_concurrency());
    bool known = false;
    // No break: the whole table is scanned, which is harmless because the names are distinct.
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
    // Any arguments after these commands are ignored, so "help --bogus" still succeeds.
    if (options.command == Command::Help || options.command == Command::Version) {
        parsed.options = options;
        return parsed;
    }
    bool optionsEnded = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Any argument after "--", an empty one, one not starting with '-', or a lone "-" is taken
        // as a path.
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            options.paths.push_back(argument);
            continue;
        }
        // Only the first "--" ends the options; any later "--" reaches the test above and becomes
        // a path.
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // "--to=wav" and "--to wav" alike.
        const std::size_t equals = argument.find('=');
        // With no '=', substr(0, npos) is the whole argument.
        const std::string name = argument.substr(0, equals);
        const OptionRule* option = nullptr;
        // An option the current command does not accept is treated as unknown, so "info --to wav"
        // reports "unknown option '--to'".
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
        if (option->takesValue()) {
            if (equals != std::string::npos) {
                // "--out=" gives an empty value, which apply then rejects.
                value = argument.substr(equals + 1);
            } else if (i + 1 < arguments.size()) {
                // The next argument is taken even when it starts with '-': "--out --quiet" makes
                // "--quiet" the folder. ++i keeps it from also being read as a path.
                value = arguments[++i];
            } else {
                parsed.error = name + " needs a value";
                return parsed;
            }
        } else if (equals != std::string::npos) {
            parsed.error = name + " takes no value";
            return parsed;
        }
        // Options are applied in order, so when one is repeated its last value wins: "--to wav
        // --to flac" gives flac.
        if (const auto error = option->apply(options, value)) {
            parsed.error = *error;
            return parsed;
        }
    }
    // Checked after all the options, so "convert --json" fails here.
    if (options.paths.empty()) {
        parsed.error = "no PATH given";
        return parsed;
    }
    // Checked at the end, so --keep-tree may come before or after --out.
    if (options.keepTree && options.outputFolder.empty()) {
        parsed.error = "--keep-tree needs --out";
        return parsed;
    }
    parsed.options = options;
    return parsed;
}

} // namespace tovarel::cli
