// Parsing the command line: commands, options, paths, usage errors.
#include "cli/command_line.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace tovarel::cli {
namespace {

// The "--" ends option parsing, so "--odd.swf" and "-" after it are taken as paths. An option such
// as --json is still taken after a path and before "--", and the paths keep the order they were
// given in.
TEST(CommandLineTest, InfoTakesJsonAndPaths) {
    const auto parsed = parseCommandLine({"info", "a.swf", "--json", "--", "--odd.swf", "-"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->command, Command::Info);
    EXPECT_TRUE(parsed.options->json);
    EXPECT_EQ(parsed.options->paths, (std::vector<std::string>{"a.swf", "--odd.swf", "-"}));
}

// Both spellings of a valued option are exercised: "--to wav" as two arguments and "--out=/tmp/x"
// as one. Options and paths may be interleaved, and the paths keep their relative order.
TEST(CommandLineTest, ConvertTakesTargetAndOutputFolder) {
    const auto parsed = parseCommandLine({"convert", "--to", "wav", "--out=/tmp/x", "a.swf", "--json", "b.flv"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->command, Command::Convert);
    EXPECT_EQ(parsed.options->output.format, OutputFormat::Wav);
    EXPECT_EQ(parsed.options->outputFolder, "/tmp/x");
    EXPECT_TRUE(parsed.options->json);
    EXPECT_EQ(parsed.options->paths, (std::vector<std::string>{"a.swf", "b.flv"}));
    // Comparing with a default-constructed OutputOptions checks the whole struct at once, so the
    // parser must leave every output field at its default when no flag is given.
    EXPECT_EQ(parseCommandLine({"convert", "a.swf"}).options->output, OutputOptions{}) << "bare MP3 by default";
    // Each name --to accepts maps to exactly one OutputFormat; the name is streamed on failure so
    // the failing entry is shown.
    for (const auto& [name, format] : {std::pair{"mp3", OutputFormat::Mp3}, std::pair{"wav", OutputFormat::Wav},
                                       std::pair{"flac", OutputFormat::Flac}, std::pair{"native", OutputFormat::Native}})
        EXPECT_EQ(parseCommandLine({"convert", "--to", name, "a.swf"}).options->output.format, format) << name;
    // Only a lower bound is checked, because the default follows the processor count of whatever
    // machine runs the test.
    EXPECT_GE(parseCommandLine({"convert", "a.swf"}).options->jobs, 1u) << "the number of processors by default";
    const auto jobs = parseCommandLine({"convert", "--jobs=3", "--quiet", "a.swf"});
    ASSERT_TRUE(jobs.options);
    EXPECT_EQ(jobs.options->jobs, 3u);
    EXPECT_TRUE(jobs.options->quiet);
    // With only --jobs and --quiet given, keepTiming stays false; the next line shows
    // --keep-timing alone turns it on.
    EXPECT_FALSE(jobs.options->keepTiming) << "timing is kept only when asked for";
    EXPECT_TRUE(parseCommandLine({"convert", "--keep-timing", "a.swf"}).options->keepTiming);
    EXPECT_TRUE(parseCommandLine({"convert", "--gapless", "a.swf"}).options->output.gapless);
    // --gapless is accepted by both convert and soundtrack and lands in the same output options.
    EXPECT_TRUE(parseCommandLine({"soundtrack", "--gapless", "a.swf"}).options->output.gapless);
}

// soundtrack takes convert's --to, --out, --jobs, --json and --quiet; the UsageErrors cases show
// it still rejects --keep-timing.
TEST(CommandLineTest, SoundtrackTakesTheConvertOptionsButKeepTiming) {
    const auto parsed = parseCommandLine({"soundtrack", "--to=wav", "--out", "o", "--jobs", "2", "--json", "--quiet", "a.swf"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->command, Command::Soundtrack);
    EXPECT_EQ(parsed.options->output.format, OutputFormat::Wav);
    EXPECT_EQ(parsed.options->outputFolder, "o");
    EXPECT_EQ(parsed.options->jobs, 2u);
    EXPECT_TRUE(parsed.options->json && parsed.options->quiet);
}

// Each case must fail with no options and exactly the listed error text. The strings are compared
// whole, so any change of wording in the parser has to be mirrored here.
TEST(CommandLineTest, UsageErrors) {
    const struct {
        std::vector<std::string> arguments;
        const char* error;
    } cases[] = {
        {{}, "missing command"},
        {{"extract", "a.swf"}, "unknown command 'extract'"},
        {{"info"}, "no PATH given"},
        {{"info", "--json"}, "no PATH given"},
        {{"info", "--jsn", "a.swf"}, "unknown option '--jsn'"},
        {{"info", "--to", "wav", "a.swf"}, "unknown option '--to'"},
        {{"convert", "--to", "ogg", "a.swf"}, "--to takes mp3, wav, flac or native, not 'ogg'"},
        {{"convert", "a.swf", "--out"}, "--out needs a value"},
        {{"convert", "--json=yes", "a.swf"}, "--json takes no value"},
        {{"convert", "--jobs", "0", "a.swf"}, "--jobs takes a number from 1 to 1024, not '0'"},
        {{"convert", "--jobs", "two", "a.swf"}, "--jobs takes a number from 1 to 1024, not 'two'"},
        {{"info", "--quiet", "a.swf"}, "unknown option '--quiet'"},
        {{"info", "--keep-timing", "a.swf"}, "unknown option '--keep-timing'"},
        {{"soundtrack", "--keep-timing", "a.swf"}, "unknown option '--keep-timing'"},
        {{"soundtrack", "--to", "m4a", "a.swf"}, "--to takes mp3, wav, flac or native, not 'm4a'"},
    };
    // The cases cover a missing command, an unknown command, no path, unknown or misplaced
    // options, bad values for --to and --jobs, a missing value, and a value given to a flag.
    for (const auto& c : cases) {
        const auto parsed = parseCommandLine(c.arguments);
        EXPECT_FALSE(parsed.options);
        EXPECT_EQ(parsed.error, c.error);
    }
}

// The synopsis of each command names every option the parser takes for it, and the options'
// lines below it come from the same table.
TEST(CommandLineTest, HelpNamesEveryOptionOfEachCommand) {
    const std::string usage = usageText();
    // Everything from "\nOptions:\n" on is the options table; the option-line searches below start
    // there, so a match inside a synopsis cannot satisfy them.
    const std::size_t optionsAt = usage.find("\nOptions:\n");
    ASSERT_NE(optionsAt, std::string::npos);
    for (const auto& [command, name] : {std::pair{Command::Info, "info"}, std::pair{Command::Convert, "convert"},
                                        std::pair{Command::Soundtrack, "soundtrack"}}) {
        // The trailing space in "tovarel-cli <name> " keeps one command's name from matching a
        // longer name that begins the same way.
        const std::size_t from = usage.find(std::string("tovarel-cli ") + name + " ");
        ASSERT_NE(from, std::string::npos) << name;
        // The synopsis runs up to the next "tovarel-cli " after it. For the last command that find
        // returns npos, and substr then takes the rest of the text.
        const std::string synopsis = usage.substr(from, usage.find("tovarel-cli ", from + 1) - from);
        for (const std::string& option : optionNames(command)) {
            // "--shards" is in the command's option list but need not open a bracket of its own in
            // the synopsis; it only has to appear as "--shards N" in the options table.
            if (option == "--shards") { // described with --shard
                EXPECT_NE(usage.find("--shards N", optionsAt), std::string::npos);
                continue;
            }
            // Each option must open a bracket in its command's synopsis, as "[--json" does, and
            // begin an indented line of its own in the options table.
            EXPECT_NE(synopsis.find("[" + option), std::string::npos) << name << " " << option;
            EXPECT_NE(usage.find("\n  " + option, optionsAt), std::string::npos) << option << " has its line";
        }
    }
    // An option line holds the option and its values, with the description indented below it; the
    // default value is stated at the end of the description.
    EXPECT_NE(usage.find("\n  --to mp3|wav|flac|native\n                 the type of the files written (default: mp3)"),
              std::string::npos);
    // When the option text is wider than its column, the description starts on the following line
    // instead of beside it.
    EXPECT_NE(usage.find("\n  --names export|number\n                 export: name the event sounds"), std::string::npos)
        << "a name too long for its column has a line of its own";
    EXPECT_NE(usage.find("\n  --             end of options"), std::string::npos);
}

// Runs the built program through the shell with both streams discarded. It returns the program's
// exit code, or -1 when the program did not exit normally, for example when a signal ended it.
int exitStatusOf(const std::string& arguments) {
    const int status = std::system((std::string(TOVAREL_CLI_PATH) + " " + arguments + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The expected codes are 0 for --help and --version, 2 for usage errors (no command, no PATH,
// unknown option), and 1 when the arguments parse but a source cannot be read.
TEST(CommandLineTest, ExitStatusesOfTheProgram) {
    EXPECT_EQ(exitStatusOf("--help"), 0);
    EXPECT_EQ(exitStatusOf("--version"), 0);
    EXPECT_EQ(exitStatusOf(""), 2);
    EXPECT_EQ(exitStatusOf("info"), 2);
    EXPECT_EQ(exitStatusOf("info --bogus x.swf"), 2);
    EXPECT_EQ(exitStatusOf("info /nonexistent/x.swf"), 1);
}

} // namespace
} // namespace tovarel::cli
