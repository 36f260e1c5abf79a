// `tovarel-cli info`: one report per path, as text or JSON, with clean one-line failures.
#include "cli/info_command.h"
#include "tests/support/swf_builder.h"
#include "tests/support/test_files.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sstream>

namespace tovarel::cli {
namespace {

using testing::SwfBuilder;
using testing::TempFolder;

// The status code and the two captured streams of one runInfo call.
struct InfoRun {
    int status;
    std::string out;
    std::string err;
};

// Runs the info command in-process on the given paths. String streams take the place of stdout and
// stderr, so tests can compare the exact text written to each.
InfoRun runInfoOn(const std::vector<std::string>& paths, bool json) {
    Options options;
    options.command = Command::Info;
    options.json = json;
    options.paths = paths;
    std::ostringstream out, err;
    const int status = runInfo(options, out, err);
    return {status, out.str(), err.str()};
}

// A minimal version 13 movie. Its frame bounds are in twips (20 per pixel), so 11000 by 8000 is
// reported as 550 x 400, and the 8.8 fixed-point rate 0x0C80 reads as 12.5 fps. Its two empty tags
// end with code 0, which closes an SWF's tag list, and it holds no sounds.
SwfBuilder movie() {
    SwfBuilder builder;
    builder.version(13).header({.xMin = 0, .xMax = 11000, .yMin = 0, .yMax = 8000, .frameRate = 0x0C80, .frameCount = 300});
    builder.add(testing::tag(1, {})).add(testing::tag(0, {}));
    return builder;
}

TEST(InfoCommandTest, JsonReportsTheHeaderOfPlainZlibAndLzmaMovies) {
    TempFolder folder;
    const SwfBuilder builder = movie();
    // The upper-case ".SWF" name checks that such a file is still read as a movie.
    const std::string plain = folder.file("plain.swf"), zlib = folder.file("zlib.SWF"), lzma = folder.file("lzma.swf");
    ASSERT_TRUE(testing::writeFile(plain, builder.build(SwfCompression::None)));
    ASSERT_TRUE(testing::writeFile(zlib, builder.build(SwfCompression::Zlib)));
    ASSERT_TRUE(testing::writeFile(lzma, builder.build(SwfCompression::Lzma)));

    // The three files have identical header fields, so only the compression field tells them
    // apart. Reports come as one JSON object per line, in the order the paths were given.
    const InfoRun run = runInfoOn({plain, zlib, lzma}, true);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const std::string fields = R"("version":13,"width":550,"height":400,"frameRate":12.5,"frameCount":300,"sounds":[],"skipped":[]})";
    EXPECT_EQ(run.out, R"({"source":")" + plain + R"(","kind":"swf","compression":"none",)" + fields + "\n" +
                           R"({"source":")" + zlib + R"(","kind":"swf","compression":"zlib",)" + fields + "\n" +
                           R"({"source":")" + lzma + R"(","kind":"swf","compression":"lzma",)" + fields + "\n");
}

TEST(InfoCommandTest, TextReportIsOneLinePerMovie) {
    TempFolder folder;
    const std::string path = folder.file("m.swf");
    ASSERT_TRUE(testing::writeFile(path, movie().build(SwfCompression::Zlib)));
    const InfoRun run = runInfoOn({path}, false);
    EXPECT_EQ(run.status, 0);
    // The text form puts the whole report on one line after the path.
    EXPECT_EQ(run.out, path + ": SWF 13, zlib, 550 x 400, 12.5 fps, 300 frames, 00:25, no sounds\n");
}

TEST(InfoCommandTest, UnreadableFilesFailWithOneLineEachAndStatusOne) {
    TempFolder folder;
    const std::string good = folder.file("good.swf");
    ASSERT_TRUE(testing::writeFile(good, movie().build(SwfCompression::None)));
    ASSERT_TRUE(testing::writeFile(folder.file("text.swf"), {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}));
    ASSERT_TRUE(testing::writeFile(folder.file("notes.txt"), {'x'}));
    // Each bad path fails in its own way: text.swf exists but lacks a movie signature, missing.swf
    // and clip.flv were never written, and notes.txt is a one-byte text file.
    const std::vector<std::string> bad = {folder.file("text.swf"), folder.file("missing.swf"), folder.file("notes.txt"),
                                          folder.file("clip.flv")};
    std::vector<std::string> paths = bad;
    // The good movie sits in the middle, so its report must survive failures both before and after
    // it.
    paths.insert(paths.begin() + 2, good);

    const InfoRun text = runInfoOn(paths, false);
    // Any failure makes the status 1, yet every other path is still processed.
    EXPECT_EQ(text.status, 1);
    EXPECT_EQ(std::count(text.out.begin(), text.out.end(), '\n'), 1) << "the good movie is still reported";
    EXPECT_EQ(std::count(text.err.begin(), text.err.end(), '\n'), static_cast<long>(bad.size())) << text.err;
    for (const std::string& path : bad)
        EXPECT_NE(text.err.find("tovarel-cli: " + path + ": "), std::string::npos) << path;

    // In JSON mode failures become report lines on stdout instead of stderr messages. Stderr stays
    // empty and there is one line per path, good or bad.
    const InfoRun json = runInfoOn(paths, true);
    EXPECT_EQ(json.status, 1);
    EXPECT_EQ(json.err, "");
    EXPECT_EQ(std::count(json.out.begin(), json.out.end(), '\n'), static_cast<long>(paths.size()));
    EXPECT_NE(json.out.find(R"({"source":")" + folder.file("text.swf") +
                            R"(","status":"failure","error":"not an SWF movie: the file does not start with FWS, CWS or ZWS","errorKind":"not-a-source"})"),
              std::string::npos)
        << json.out;
}

// A listing writes nothing anywhere: not beside the sources (a probe file made and removed again
// still changes the folder's modification time) and not in the user's folders.
TEST(InfoCommandTest, ListingWritesNothingAnywhere) {
    TempFolder folder;
    const std::string home = folder.file("home");
    // Home points at a folder that does not exist yet, so any file the command wrote under the
    // user's folders would create it.
    const testing::ScopedHome scopedHome(home);
    const std::string sources = folder.file("sources");
    std::filesystem::create_directories(sources);
    ASSERT_TRUE(testing::writeFile(sources + "/clip.flv", testing::readFile(testing::testDataPath("flv/mp3-mono-22050.flv"))));
    ASSERT_TRUE(testing::writeFile(sources + "/talk.flv", testing::readFile(testing::testDataPath("flv/pcm16-mono-22050.flv"))));
    ASSERT_TRUE(testing::writeFile(sources + "/m.swf", movie().build(SwfCompression::Zlib)));
    // Both the folder's nanosecond mtime and its entry count are compared, because a file created
    // and then removed changes only the mtime.
    struct stat before {};
    ASSERT_EQ(::stat(sources.c_str(), &before), 0);
    const auto entriesBefore = std::distance(std::filesystem::directory_iterator(sources), std::filesystem::directory_iterator());

    // Both text and JSON mode must leave the folder untouched.
    for (const bool json : {false, true}) {
        const InfoRun run = runInfoOn({sources + "/clip.flv", sources + "/talk.flv", sources + "/m.swf"}, json);
        EXPECT_EQ(run.status, 0) << run.err;
    }
    struct stat after {};
    ASSERT_EQ(::stat(sources.c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec) << "something was created (and maybe removed) beside the sources";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(sources), std::filesystem::directory_iterator()), entriesBefore);
    EXPECT_FALSE(std::filesystem::exists(home)) << "nothing was made in the user's folders";
}

} // namespace
} // namespace tovarel::cli
