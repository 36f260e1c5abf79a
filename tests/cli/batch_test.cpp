// tovarel-cli on whole folders: the search order, parallel jobs that write what one job writes,
// the output folder, interruption, and exit statuses. These run the built program.
#include "core/mp3_frame_header.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "tests/support/mp3_frames.h"
#include "tests/support/run_program.h"
#include "tests/support/sample_movies.h"
#include "tests/support/swf_sound_tags.h"
#include "tests/support/test_files.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <unistd.h>

namespace tovarel::cli {
namespace {

using namespace tovarel::testing;
namespace fs = std::filesystem;

const std::string kProgram = TOVAREL_CLI_PATH;

void put(const std::string& path, const Bytes& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_TRUE(writeFile(path, bytes));
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        out.push_back(text.substr(start, end - start));
    return out;
}

// Every file below `folder`, relative, with its bytes.
std::map<std::string, Bytes> tree(const std::string& folder) {
    std::map<std::string, Bytes> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && !entry.is_symlink())
            files[fs::relative(entry.path(), folder).string()] = readFile(entry.path().string());
    }
    return files;
}

class BatchTest : public ::testing::Test {
protected:
    TempFolder folder;
    ScopedHome home{folder.file("home")};
};

// Folders are searched as Add Folder searches them: a folder's own files before its sub-folders,
// .swf before .flv before links, letter case ignored; links to folders are not followed and a
// file reached twice counts once.
TEST_F(BatchTest, FoldersAreSearchedInOrderAndEachFileCountsOnce) {
    const std::string root = folder.file("archive");
    put(root + "/b.swf", mp3Movie(1));
    put(root + "/A.FLV", readFile(testDataPath("flv/mp3-mono-22050.flv")));
    put(root + "/a.SWF", mp3Movie(1));
    put(root + "/notes.txt", {'x'});
    put(root + "/games/level.swf", mp3Movie(1));
    put(root + "/games/deep/boss.Flv", readFile(testDataPath("flv/video-mp3.flv")));
    put(folder.file("elsewhere/extra.swf"), mp3Movie(1));
    ASSERT_EQ(::symlink(folder.file("elsewhere/extra.swf").c_str(), (root + "/link-to-extra").c_str()), 0);
    ASSERT_EQ(::symlink((root + "/b.swf").c_str(), (root + "/games/again.swf").c_str()), 0); // b.swf once more
    ASSERT_EQ(::symlink(root.c_str(), (root + "/games/loop").c_str()), 0);                  // a loop, not followed

    const ProgramRun run = runProgram(kProgram, {"info", "archive", "archive/b.swf"}, folder.path());
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> sources;
    for (const std::string& line : lines(run.out))
        if (line.rfind("  ", 0) != 0)
            sources.push_back(line.substr(0, line.find(':')));
    EXPECT_EQ(sources, (std::vector<std::string>{"archive/a.SWF", "archive/b.swf", "archive/A.FLV",
                                                 folder.file("elsewhere/extra.swf"), "archive/games/level.swf",
                                                 "archive/games/deep/boss.Flv"}));
}

// Sources whose outputs compete for names (movie.swf, movie.flv, movie_1.flv in one folder) are
// converted in order by one job: two jobs write the same files with the same bytes, and report
// the same JSON, as one job.
TEST_F(BatchTest, TwoJobsWriteWhatOneJobWrites) {
    for (const char* run : {"one", "two"}) {
        const std::string root = folder.file(run);
        put(root + "/movie.swf", mp3Movie(2));
        put(root + "/movie.flv", readFile(testDataPath("flv/mp3-mono-22050.flv")));
        put(root + "/movie_1.flv", readFile(testDataPath("flv/pcm16-mono-22050.flv")));
        put(root + "/tune.swf", pcmMovie(0.5));
        put(root + "/tune.flv", readFile(testDataPath("codecs/adpcm-noise-mono-11025.flv")));
        put(root + "/sub/movie.swf", mp3Movie(1));
        put(root + "/sub/other.swf", mp3Movie(3));
        put(root + "/sub/clip.flv", readFile(testDataPath("flv/aac-stereo-44100.flv")));
    }
    const ProgramRun one = runProgram(kProgram, {"convert", "--json", "--jobs", "1", "."}, folder.file("one"));
    const ProgramRun two = runProgram(kProgram, {"convert", "--json", "--jobs", "2", "."}, folder.file("two"));
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(two.status, 0) << two.err;
    EXPECT_EQ(one.out, two.out);
    EXPECT_EQ(lines(one.out).size(), 8u);
    const auto filesOne = tree(folder.file("one")), filesTwo = tree(folder.file("two"));
    EXPECT_EQ(filesOne.size(), 8u + 11u);
    EXPECT_TRUE(filesOne == filesTwo);
}

// The soundtracks of a folder: two jobs write what one job writes; a movie whose timelines start
// no sound fails alike in both.
TEST_F(BatchTest, TwoJobsWriteTheSoundtracksOneJobWrites) {
    for (const char* run : {"one", "two"}) {
        const std::string root = folder.file(run);
        put(root + "/movie.swf", startedSoundMovie(0.5));
        put(root + "/movie.flv", readFile(testDataPath("flv/mp3-mono-22050.flv")));
        put(root + "/movie_1.flv", readFile(testDataPath("flv/pcm16-mono-22050.flv")));
        put(root + "/tune.swf", startedSoundMovie(0.3, 660));
        put(root + "/quiet.swf", pcmMovie(0.2));
        put(root + "/sub/clip.flv", readFile(testDataPath("codecs/speex-pairs-16000.flv")));
    }
    const ProgramRun one = runProgram(kProgram, {"soundtrack", "--json", "--jobs", "1", "."}, folder.file("one"));
    const ProgramRun two = runProgram(kProgram, {"soundtrack", "--json", "--jobs", "2", "."}, folder.file("two"));
    EXPECT_EQ(one.status, 1) << "quiet.swf plays nothing";
    EXPECT_EQ(two.status, 1);
    EXPECT_EQ(one.out, two.out);
    EXPECT_EQ(lines(one.out).size(), 6u);
    EXPECT_NE(one.out.find(R"("source":"./movie.swf","kind":"swf","status":"ok","path":"./movie_soundtrack.mp3","sampleRate":44100,"channels":2,)"),
              std::string::npos)
        << one.out;
    EXPECT_NE(one.out.find(R"("cues":[{"time":0,"frame":0,"timeline":0,"type":"event","id":1,"loops":1,"script":false}])"), std::string::npos);
    EXPECT_NE(one.out.find(R"("source":"./quiet.swf","kind":"swf","status":"failure","error":"nothing plays on the movie's timelines)"),
              std::string::npos);
    const auto filesOne = tree(folder.file("one")), filesTwo = tree(folder.file("two"));
    EXPECT_EQ(filesOne.size(), 6u + 5u);
    EXPECT_TRUE(filesOne == filesTwo);
}

TEST_F(BatchTest, OutputFolderTakesEveryFile) {
    put(folder.file("in/song.swf"), mp3Movie(2));
    put(folder.file("in/talk.flv"), readFile(testDataPath("flv/mp3-mono-22050.flv")));
    const ProgramRun run = runProgram(kProgram, {"convert", "--to", "wav", "--out", "made/here", "in"}, folder.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"in", "made"}));
    std::vector<std::string> made;
    for (const auto& entry : fs::directory_iterator(folder.file("made/here")))
        made.push_back(entry.path().filename().string());
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (std::vector<std::string>{"song_001.wav", "song_002.wav", "talk.wav"}));
}

// An output folder that exists but refuses new files (/proc/self refuses them even to root): each
// source fails with the reason, exit status 1, instead of its sounds vanishing under an "ok".
TEST_F(BatchTest, AnOutputFolderThatRefusesFilesFailsEachSource) {
    put(folder.file("in/song.swf"), mp3Movie(2));
    put(folder.file("in/talk.flv"), readFile(testDataPath("flv/mp3-mono-22050.flv")));
    for (const char* to : {"mp3", "wav"}) {
        const ProgramRun run = runProgram(kProgram, {"convert", "--to", to, "--out", "/proc/self", "in"}, folder.path());
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        for (const char* source : {"song.swf", "talk.flv"}) {
            EXPECT_NE(run.err.find(std::string(source) + ": cannot create files in the output folder /proc/self"), std::string::npos)
                << run.err;
        }
        EXPECT_EQ(run.out.find("sound"), std::string::npos) << "nothing reported as written: " << run.out;
    }
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"in"}));
}

// Ctrl+C: the running conversions stop and remove what they wrote; the exit status is 130.
TEST_F(BatchTest, InterruptionLeavesNoPartialFile) {
    for (int i = 0; i < 4; ++i)
        put(folder.file("long/piece" + std::to_string(i) + ".swf"), pcmMovie(60));
    // Interrupted as soon as a conversion is under way: its MP3 file, being encoded, exists.
    const auto working = [&] {
        for (const auto& entry : fs::directory_iterator(folder.file("long")))
            if (entry.path().extension() == ".mp3")
                return true;
        return false;
    };
    const ProgramRun run = runProgram(kProgram, {"convert", "--jobs", "2", "long"}, folder.path(), working, SIGINT);
    EXPECT_EQ(run.status, 130) << run.out << run.err;
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder.file("long")))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"piece0.swf", "piece1.swf", "piece2.swf", "piece3.swf"}))
        << "nothing of the interrupted conversions remains";
}

// Two programs converting one folder at the same time: every file either wrote is complete and
// under its own name, no name is reported twice, and nothing of the user's is replaced.
TEST_F(BatchTest, TwoProgramsAtOnceOnOneFolder) {
    const std::string root = folder.file("shared");
    for (int i = 0; i < 6; ++i) {
        put(root + "/pcm" + std::to_string(i) + ".swf", pcmMovie(2.0));
        put(root + "/events" + std::to_string(i) + ".swf", mp3Movie(3));
        put(root + "/clip" + std::to_string(i) + ".flv", readFile(testDataPath("flv/mp3-mono-22050.flv")));
    }
    put(root + "/events0_001.mp3", {'m', 'i', 'n', 'e'}); // a file of the user's
    const std::vector<ProgramRun> runs = runTogether(
        kProgram, {{"convert", "--json", "--jobs", "2", "shared"}, {"convert", "--json", "--jobs", "2", "shared"}}, folder.path());
    std::set<std::string> reported;
    for (const ProgramRun& run : runs) {
        EXPECT_EQ(run.status, 0) << run.err;
        for (const std::string& line : lines(run.out)) {
            for (std::size_t at = 0; (at = line.find("\"path\":\"", at)) != std::string::npos;) {
                at += 8;
                const std::string path = line.substr(at, line.find('"', at) - at);
                EXPECT_TRUE(reported.insert(path).second) << path << " reported twice";
            }
        }
    }
    EXPECT_EQ(reported.size(), 2u * (6 * 1 + 6 * 3 + 6 * 1));
    EXPECT_EQ(readFile(root + "/events0_001.mp3"), (Bytes{'m', 'i', 'n', 'e'}));
    for (const auto& entry : fs::directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        if (platform::hasExtension(name, ".swf") || platform::hasExtension(name, ".flv") || name == "events0_001.mp3")
            continue;
        EXPECT_TRUE(reported.count("shared/" + name)) << name << " is no reported output";
        // Complete: MPEG frames to the last byte.
        const Bytes mp3 = readFile(entry.path().string());
        std::size_t offset = 0;
        while (offset < mp3.size()) {
            const auto frame = parseMp3FrameHeader(mp3.data() + offset, mp3.size() - offset);
            ASSERT_TRUE(frame) << name << " at " << offset;
            offset += frame->frameLength;
        }
        EXPECT_EQ(offset, mp3.size()) << name;
    }
}

TEST_F(BatchTest, ExitStatusesAndOneLinePerProblem) {
    put(folder.file("good.swf"), mp3Movie(1));
    put(folder.file("text.swf"), {'n', 'o', 'p', 'e', '!', '!', '!', '!', '!'});
    put(folder.file("speech.flv"), readFile(testDataPath("flv/video-only.flv"))); // no audio at all
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::size_t errorLines;
    } cases[] = {
        {{"convert", "good.swf"}, 0, 0},
        {{"convert", "good.swf", "text.swf", "speech.flv", "missing.swf", "readme.txt"}, 1, 4},
        {{"convert", "--jobs", "0", "good.swf"}, 2, 2},
        {{"convert", "--bogus", "good.swf"}, 2, 2},
        {{"convert"}, 2, 2},
        {{"info", "text.swf", "good.swf"}, 1, 1},
    };
    for (const auto& c : cases) {
        const ProgramRun run = runProgram(kProgram, c.arguments, folder.path());
        EXPECT_EQ(run.status, c.status) << c.arguments.size() << run.err;
        EXPECT_EQ(lines(run.err).size(), c.errorLines) << run.err;
        for (const std::string& line : lines(run.err))
            EXPECT_EQ(line.rfind("tovarel-cli: ", 0) == 0 || line.rfind("Try ", 0) == 0, true) << line;
    }
    const ProgramRun quiet = runProgram(kProgram, {"convert", "--quiet", "--out", "q", "good.swf"}, folder.path());
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.out, "");
    const ProgramRun help = runProgram(kProgram, {"--help"}, folder.path());
    EXPECT_NE(help.out.find("--jobs N"), std::string::npos);
    EXPECT_EQ(runProgram(kProgram, {"--version"}, folder.path()).out, "tovarel-cli " TOVAREL_VERSION "\n");
}

} // namespace
} // namespace tovarel::cli
