// Whole collections over long runs and many machines: --keep-tree mirrors the collection's tree,
// --shard splits it stably, --report and --resume go on where a stopped run was.
#include "cli/command_line.h"
#include "cli/run_report.h"
#include "cli/shards.h"
#include "tests/support/run_program.h"
#include "tests/support/sample_movies.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace tovarel::cli {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// Path of the built command-line program, which the end-to-end tests below run as a separate
// process.
const std::string kProgram = TOVAREL_CLI_PATH;

// Maps each file's name relative to root to its bytes, so comparing two trees compares names and
// contents together.
std::map<std::string, Bytes> tree(const std::string& root) { return filesUnder(root); }

// ASSERT_TRUE inside a void helper ends only this helper on failure, not the calling test.
void put(const std::string& path, const Bytes& bytes) { ASSERT_TRUE(putFile(path, bytes)); }

TEST(ShardTest, EverySourceFallsIntoExactlyOneShard) {
    std::vector<Source> sources;
    // 300 sources spread over 17 folders, so the split is exercised on varied relative paths.
    for (int i = 0; i < 300; ++i)
        sources.push_back({"/site/" + std::to_string(i) + ".swf", "games/" + std::to_string(i % 17) + "/intro" + std::to_string(i) + ".swf"});
    for (const std::uint32_t count : {1u, 2u, 7u}) {
        SCOPED_TRACE(count);
        // Counts how many shards claim each source; every count must end up exactly 1.
        std::vector<std::uint32_t> shardsOf(sources.size(), 0);
        std::vector<std::size_t> sizes(count, 0);
        for (std::uint32_t index = 0; index < count; ++index) {
            for (std::size_t i = 0; i < sources.size(); ++i) {
                if (inShard(sources[i], {index, count})) {
                    ++shardsOf[i];
                    ++sizes[index];
                }
            }
        }
        EXPECT_EQ(std::count(shardsOf.begin(), shardsOf.end(), 1u), static_cast<long>(sources.size()));
        // With 7 shards, 300 / 7 / 2 is 21, so each shard must hold at least 22 sources.
        for (const std::size_t size : sizes)
            EXPECT_GT(size, sources.size() / count / 2) << "the split is even enough";
    }
    // A fixed expected value pins the hash, so the same source lands in the same shard on any
    // machine.
    EXPECT_EQ(stableHash("a"), 0xaf63dc4c8601ec8cull) << "FNV-1a's published value: the same on every machine and version";
}

TEST(ShardTest, ShardsFromTheCommandLineAndTheScheduler) {
    // K/N is zero-based and K must be below N, so "7/7" is rejected along with the malformed and
    // negative forms.
    EXPECT_EQ(parseShard("2/7"), (Shard{2, 7}));
    for (const char* bad : {"7/7", "1/0", "a/2", "1-2", "/2", "1/", "-1/3"})
        EXPECT_FALSE(parseShard(bad)) << bad;
    std::string error;
    {
        // Slurm array IDs start at SLURM_ARRAY_TASK_MIN, so task 5 of an array starting at 3 is
        // shard 5 - 3 = 2 of 4.
        ScopedEnvironment slurm("SLURM_ARRAY_TASK_ID", "5"), count("SLURM_ARRAY_TASK_COUNT", "4"), first("SLURM_ARRAY_TASK_MIN", "3");
        EXPECT_EQ(shardFromScheduler(std::nullopt, error), (Shard{2, 4})) << "an array numbered 3 to 6";
    }
    {
        // With no Slurm variables, JOB_COMPLETION_INDEX gives the index but not the count. The
        // count must then come from the argument, and without it the error names --shards N.
        ScopedEnvironment slurm("SLURM_ARRAY_TASK_ID", std::nullopt), index("JOB_COMPLETION_INDEX", "3");
        EXPECT_EQ(shardFromScheduler(8u, error), (Shard{3, 8}));
        EXPECT_FALSE(shardFromScheduler(std::nullopt, error));
        EXPECT_NE(error.find("--shards N"), std::string::npos);
    }
    {
        ScopedEnvironment slurm("SLURM_ARRAY_TASK_ID", std::nullopt), index("JOB_COMPLETION_INDEX", std::nullopt);
        // With neither scheduler's variables set, no shard is found even when the count is known.
        EXPECT_FALSE(shardFromScheduler(4u, error));
    }
    EXPECT_EQ(parseCommandLine({"convert", "--keep-tree", "a"}).error, "--keep-tree needs --out");
    EXPECT_EQ(parseCommandLine({"convert", "--shard", "3/3", "a"}).error, "--shard takes K/N (0 <= K < N) or auto, not '3/3'");
}

TEST(ReportFileTest, ReadsWholeLinesOnly) {
    ReportLine line;
    EXPECT_TRUE(readReportLine(R"({"source":"a\"b\\c\u0041.swf","kind":"swf","status":"ok","sounds":[]})", line));
    EXPECT_EQ(line.source, "a\"b\\cA.swf");
    EXPECT_TRUE(line.ok);
    EXPECT_TRUE(readReportLine(R"({"source":"x.swf","status":"failure","error":"status\":\"ok"})", line));
    EXPECT_FALSE(line.ok) << "the status field, not text that looks like it";
    // A line cut short, as by a killed run, is refused rather than read as a done source.
    EXPECT_FALSE(readReportLine(R"({"source":"x.swf","kind":"swf","status":"ok","sou)", line)) << "cut off by a kill";
    EXPECT_FALSE(readReportLine("", line));
}

// Each test gets a fresh temporary folder, which is also the working directory of the program
// runs.
class LargeRunTest : public ::testing::Test {
protected:
    TempFolder folder;
};

// Two intro.swf in two game folders: with --keep-tree each keeps its folder; without, their
// outputs share one folder and are told apart by number only.
TEST_F(LargeRunTest, KeepTreeMirrorsTheCollection) {
    put(folder.file("site/alpha/intro.swf"), pcmMovie(0.2));
    put(folder.file("site/beta/intro.swf"), pcmMovie(0.3));
    put(folder.file("site/beta/deep/title.swf"), pcmMovie(0.1));
    // Relative paths under site are kept below kept, with the extension changed to wav.
    const ProgramRun kept = runProgram(kProgram, {"convert", "--to", "wav", "--out", "kept", "--keep-tree", "site"}, folder.path());
    EXPECT_EQ(kept.status, 0) << kept.err;
    std::set<std::string> names;
    for (const auto& [name, bytes] : tree(folder.file("kept")))
        names.insert(name);
    EXPECT_EQ(names, (std::set<std::string>{"alpha/intro.wav", "beta/intro.wav", "beta/deep/title.wav"}));
    const ProgramRun flat = runProgram(kProgram, {"convert", "--to", "wav", "--out", "flat", "site"}, folder.path());
    names.clear();
    for (const auto& [name, bytes] : tree(folder.file("flat")))
        names.insert(name);
    // Without --keep-tree the second intro.wav gets the _001 suffix.
    EXPECT_EQ(names, (std::set<std::string>{"intro.wav", "intro_001.wav", "title.wav"})) << "which came from where?";
}

// Three shards run one after another write, together, byte for byte what one run writes, and
// report each source once.
TEST_F(LargeRunTest, ShardsTogetherWriteWhatOneRunWrites) {
    for (int i = 0; i < 12; ++i)
        put(folder.file("site/g" + std::to_string(i % 4) + "/m" + std::to_string(i) + ".swf"), mp3Movie(1 + i % 3));
    // The reference run converts every source in one go into whole.
    const ProgramRun whole = runProgram(kProgram, {"convert", "--out", "whole", "--keep-tree", "site"}, folder.path());
    EXPECT_EQ(whole.status, 0) << whole.err;
    std::size_t reported = 0;
    for (const char* shard : {"0/3", "1/3", "2/3"}) {
        // Each shard writes into the same parts folder and prints one JSON line per source it
        // handled. The line counts add up to 12 only if every source is handled by exactly one
        // shard.
        const ProgramRun part = runProgram(kProgram, {"convert", "--json", "--out", "parts", "--keep-tree", "--shard", shard, "site"}, folder.path());
        EXPECT_EQ(part.status, 0) << part.err;
        reported += static_cast<std::size_t>(std::count(part.out.begin(), part.out.end(), '\n'));
    }
    EXPECT_EQ(reported, 12u);
    // The maps compare names and bytes, so the shards' combined output must be identical to the
    // single run's.
    EXPECT_TRUE(tree(folder.file("whole")) == tree(folder.file("parts")));
}

// A run stopped by Ctrl+C goes on with --resume: every source converted once, none twice.
TEST_F(LargeRunTest, ResumeAfterAnInterruptedRunConvertsEachSourceOnce) {
    for (int i = 0; i < 6; ++i)
        put(folder.file("site/piece" + std::to_string(i) + ".swf"), pcmMovie(i < 2 ? 0.2 : 40));
    const std::string report = folder.file("report.jsonl");
    // Stopped once the first pieces are reported done.
    const ProgramRun stopped = runProgram(kProgram, {"convert", "--jobs", "1", "--report", report, "--resume", report, "site"},
                                          folder.path(), [&] { return doneSources(report).size() >= 2; });
    // The predicate makes runProgram stop the run once two sources are recorded as done. 130 is
    // the usual exit status after SIGINT (128 + 2).
    EXPECT_EQ(stopped.status, 130) << stopped.err;
    const std::set<std::string> first = doneSources(report);
    // Having at least two but fewer than six sources done means the resumed run really has work
    // left.
    ASSERT_GE(first.size(), 2u);
    ASSERT_LT(first.size(), 6u);
    // The resumed run uses two jobs and the same report file, which it both reads to resume and
    // writes to.
    const ProgramRun resumed = runProgram(kProgram, {"convert", "--jobs", "2", "--report", report, "--resume", report, "site"}, folder.path());
    EXPECT_EQ(resumed.status, 0) << resumed.err;
    std::map<std::string, int> oks;
    std::ifstream lines(report);
    ReportLine line;
    // Only ok lines count: every source must be ok exactly once across both runs.
    for (std::string text; std::getline(lines, text);)
        if (readReportLine(text, line) && line.ok)
            ++oks[line.source];
    EXPECT_EQ(oks.size(), 6u);
    for (const auto& [source, count] : oks)
        EXPECT_EQ(count, 1) << source;
    // Without --out or --to, the outputs are mp3 files written beside their sources.
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(fs::exists(folder.file("site/piece" + std::to_string(i) + ".mp3"))) << i;
}

} // namespace
} // namespace tovarel::cli
