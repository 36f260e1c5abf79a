// Packed collections as sources: the movies of a zip, 7z or tar are converted without unpacking
// it, into a folder named after the archive that mirrors the members' paths; a damaged member or
// archive fails alone, and no member's name writes outside the output folder.
#include "cli/member_reader.h"
#include "cli/source_search.h"
#include "core/folder_search.h"
#include "platform/archive_reader.h"
#include "platform/member_spool.h"
#include "tests/support/archive_builder.h"
#include "tests/support/flv_builder.h"
#include "tests/support/run_program.h"
#include "tests/support/sample_movies.h"
#include "tests/support/signals.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <tuple>

namespace tovarel::cli {
namespace {

using namespace testing;
namespace fs = std::filesystem;

const std::string kProgram = TOVAREL_CLI_PATH;

Bytes pcmClip() {
    return FlvBuilder().audio(0x3A, littleEndianBytes(tone(330, 0.25, 22050))).bytes(); // PCM, 22 kHz, 16-bit, mono
}

// Two intro.swf in two folders, a clip, a text file and an archive inside the archive.
std::vector<ArchivedFile> collection() {
    std::vector<ArchivedFile> files{{"intro.swf", pcmMovie(0.2)},
                                    {"games/a/intro.swf", mp3Movie(2)},
                                    {"games/b/clip.flv", pcmClip()},
                                    {"readme.txt", {'h', 'i', '\n'}}};
    TempFolder scratch;
    EXPECT_TRUE(writeArchive(scratch.file("inner.zip"), ArchiveKind::ZipDeflated, {{"hidden.swf", pcmMovie(0.1)}}));
    files.push_back({"games/inner.zip", readFile(scratch.file("inner.zip"))});
    return files;
}

std::set<std::string> namesUnder(const std::string& root) {
    std::set<std::string> names;
    for (const auto& [name, bytes] : filesUnder(root))
        names.insert(name);
    return names;
}

std::size_t lineCount(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

class ArchiveTest : public ::testing::Test {
protected:
    TempFolder folder;
};

// Every kind of archive gives, byte for byte, what the same movies give from a folder, and only
// the movies: the text file and the archive inside are left alone.
TEST_F(ArchiveTest, EveryKindConvertsAsTheUnpackedFilesDo) {
    const std::vector<ArchivedFile> files = collection();
    for (const ArchivedFile& file : files) {
        if (isMovieName(file.name)) {
            ASSERT_TRUE(putFile(folder.file("unpacked/" + file.name), file.bytes));
        }
    }
    const ProgramRun unpacked = runProgram(kProgram, {"convert", "--out", "expected", "--keep-tree", "unpacked"}, folder.path());
    ASSERT_EQ(unpacked.status, 0) << unpacked.err;
    const auto expected = filesUnder(folder.file("expected"));
    ASSERT_EQ(expected.size(), 4u) << "games/a/intro.swf holds two sounds";

    const std::vector<std::pair<ArchiveKind, std::string>> kinds{
        {ArchiveKind::ZipStored, "stored.zip"}, {ArchiveKind::ZipDeflated, "deflated.ZIP"}, {ArchiveKind::SevenZip, "pack.7z"},
        {ArchiveKind::Tar, "pack.tar"},         {ArchiveKind::TarGz, "pack.tgz"},            {ArchiveKind::TarXz, "pack.tar.xz"}};
    for (const auto& [kind, name] : kinds) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(writeArchive(folder.file(name), kind, files));
        const std::string out = "out-" + name;
        const ProgramRun run = runProgram(kProgram, {"convert", "--json", "--out", out, name}, folder.path());
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(lineCount(run.out), 3u) << run.out;
        EXPECT_NE(run.out.find(R"("source":")" + name + R"(/games/a/intro.swf","archive":")" + name +
                               R"(","member":"games/a/intro.swf")"),
                  std::string::npos)
            << run.out;
        const std::string stem = name.substr(0, name.find('.'));
        EXPECT_TRUE(filesUnder(folder.file(out + "/" + stem)) == expected) << "mirrored under " << stem;
        EXPECT_EQ(namesUnder(folder.file(out)).size(), 4u);

        const ProgramRun info = runProgram(kProgram, {"info", name}, folder.path());
        EXPECT_EQ(info.status, 0) << info.err;
        for (const char* member : {"/intro.swf: SWF", "/games/a/intro.swf: SWF", "/games/b/clip.flv: FLV"})
            EXPECT_NE(info.out.find(name + member), std::string::npos) << info.out;
        EXPECT_EQ(info.out.find("hidden"), std::string::npos) << "an archive inside is not opened";
    }
    // Beside the archive when there is no --out, and found in a folder like a movie.
    ASSERT_TRUE(fs::create_directories(folder.file("site/x")));
    fs::rename(folder.file("pack.7z"), folder.file("site/x/pack.7z"));
    const ProgramRun beside = runProgram(kProgram, {"convert", "site"}, folder.path());
    EXPECT_EQ(beside.status, 0) << beside.err;
    EXPECT_TRUE(filesUnder(folder.file("site/x/pack")) == expected);
}

// A member whose bytes no longer match their checksum fails alone; a cut archive gives the
// members before the cut and fails itself. Neither leaves a partial output.
TEST_F(ArchiveTest, DamageFailsOnlyWhatItReaches) {
    Bytes broken = pcmMovie(0.3);
    ASSERT_TRUE(writeArchive(folder.file("damaged.zip"), ArchiveKind::ZipStored,
                             {{"good1.swf", pcmMovie(0.2)}, {"bad.swf", broken}, {"good2.swf", mp3Movie(1)}}));
    Bytes archive = readFile(folder.file("damaged.zip"));
    const auto at = std::search(archive.begin(), archive.end(), broken.end() - 300, broken.end() - 236); // past the other's tone
    ASSERT_NE(at, archive.end());
    *at ^= 0x5A;
    ASSERT_TRUE(writeFile(folder.file("damaged.zip"), archive));
    const ProgramRun damaged = runProgram(kProgram, {"convert", "--jobs", "1", "--out", "out", "damaged.zip"}, folder.path());
    EXPECT_EQ(damaged.status, 1);
    EXPECT_NE(damaged.err.find("damaged.zip/bad.swf: the member is damaged in the archive"), std::string::npos) << damaged.err;
    EXPECT_EQ(namesUnder(folder.file("out")), (std::set<std::string>{"damaged/good1.mp3", "damaged/good2.mp3"}));

    std::vector<ArchivedFile> files;
    for (int i = 0; i < 6; ++i)
        files.push_back({"m" + std::to_string(i) + ".swf", pcmMovie(0.4 + i * 0.1)});
    for (const auto& [kind, name] : std::vector<std::pair<ArchiveKind, std::string>>{{ArchiveKind::TarGz, "cut.tar.gz"},
                                                                                    {ArchiveKind::ZipDeflated, "cut.zip"}}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(writeArchive(folder.file(name), kind, files));
        Bytes whole = readFile(folder.file(name));
        whole.resize(whole.size() * 3 / 5);
        ASSERT_TRUE(writeFile(folder.file(name), whole));
        const ProgramRun cut = runProgram(kProgram, {"convert", "--json", "--out", "cut-" + name, name}, folder.path());
        EXPECT_EQ(cut.status, 1);
        const std::size_t converted = namesUnder(folder.file("cut-" + name)).size();
        EXPECT_GE(converted, 1u) << cut.out;
        EXPECT_LT(converted, 6u);
        EXPECT_NE(cut.out.find(R"("status":"failure")"), std::string::npos) << cut.out;
        std::size_t oks = 0;
        for (std::size_t from = 0; (from = cut.out.find(R"("status":"ok")", from)) != std::string::npos; ++from)
            ++oks;
        EXPECT_EQ(oks, converted) << "one output per member read whole";
        for (const auto& [path, bytes] : filesUnder(folder.file("cut-" + name)))
            EXPECT_GT(bytes.size(), 400u) << path << ": a whole MP3, not a partial one";
    }

    ASSERT_TRUE(writeFile(folder.file("fake.zip"), {'n', 'o', 't', ' ', 'a', ' ', 'z', 'i', 'p'}));
    const ProgramRun fake = runProgram(kProgram, {"info", "fake.zip", "missing.7z"}, folder.path());
    EXPECT_EQ(fake.status, 1);
    EXPECT_NE(fake.err.find("fake.zip: cannot read the archive"), std::string::npos) << fake.err;
    EXPECT_NE(fake.err.find("missing.7z: cannot read the archive"), std::string::npos) << fake.err;
}

// Names that climb out ("..") or start at the root stay inside the archive's folder of the
// output folder, whatever separator they use.
TEST_F(ArchiveTest, MemberNamesNeverWriteOutsideTheOutputFolder) {
    for (const ArchiveKind kind : {ArchiveKind::ZipDeflated, ArchiveKind::Tar}) {
        TempFolder place;
        ASSERT_TRUE(fs::create_directories(place.file("work/out")));
        ASSERT_TRUE(writeArchive(place.file("work/evil.zip"), kind,
                                 {{"../../escape.swf", pcmMovie(0.1)},
                                  {"/tmp/rooted.swf", pcmMovie(0.1)},
                                  {"..\\..\\windows.swf", pcmMovie(0.1)},
                                  {"a/./../../b/deep.swf", pcmMovie(0.1)}}));
        const ProgramRun run = runProgram(kProgram, {"convert", "--to", "wav", "--out", "out", "evil.zip"}, place.file("work"));
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(namesUnder(place.path()), (std::set<std::string>{"work/evil.zip", "work/out/evil/escape.wav",
                                                                   "work/out/evil/tmp/rooted.wav", "work/out/evil/windows.wav",
                                                                   "work/out/evil/a/b/deep.wav"}));
    }
    EXPECT_EQ(platform::safeMemberPath("/a//b/./c.swf"), "a/b/c.swf");
    EXPECT_EQ(platform::safeMemberPath(".."), "");
    EXPECT_EQ(platform::safeMemberPath("C:\\games\\x.swf"), "C:/games/x.swf");
}

// With --keep-tree an archive's folder sits where the archive was found; shards split the
// members of one archive, and --resume knows them by their paths.
TEST_F(ArchiveTest, MembersAreSourcesForTheTreeShardsAndResume) {
    std::vector<ArchivedFile> files;
    for (int i = 0; i < 8; ++i)
        files.push_back({"g" + std::to_string(i % 3) + "/intro" + std::to_string(i) + ".swf", mp3Movie(1 + i % 2)});
    ASSERT_TRUE(fs::create_directories(folder.file("site/2009")));
    ASSERT_TRUE(writeArchive(folder.file("site/2009/games.zip"), ArchiveKind::ZipDeflated, files));
    const ProgramRun whole = runProgram(kProgram, {"convert", "--out", "whole", "--keep-tree", "site"}, folder.path());
    EXPECT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(namesUnder(folder.file("whole")).count("2009/games/g1/intro4.mp3"), 1u);
    EXPECT_EQ(namesUnder(folder.file("whole")).size(), 12u) << "the odd ones hold two sounds";
    std::size_t reported = 0;
    for (const char* shard : {"0/2", "1/2"}) {
        const ProgramRun part = runProgram(kProgram, {"convert", "--json", "--out", "parts", "--keep-tree", "--shard", shard,
                                                      "--report", "report.jsonl", "site"},
                                           folder.path());
        EXPECT_EQ(part.status, 0) << part.err;
        reported += lineCount(part.out);
    }
    EXPECT_EQ(reported, 8u);
    EXPECT_TRUE(filesUnder(folder.file("whole")) == filesUnder(folder.file("parts")));
    const ProgramRun again = runProgram(kProgram, {"convert", "--json", "--resume", "report.jsonl", "site"}, folder.path());
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, "") << "every member is done";
}

// A member larger than the memory limit goes to a temporary file that has no name anywhere: the
// bytes read back are the member's, and nothing is left in TMPDIR.
TEST_F(ArchiveTest, LargeMembersAreSpooledToAnUnnamedFile) {
    TempFolder temporary;
    ScopedEnvironment tmpdir("TMPDIR", temporary.path());
    const Bytes small = pcmMovie(0.05);
    const Bytes large = pcmMovie(1.0);
    ASSERT_TRUE(writeArchive(folder.file("pack.tar.gz"), ArchiveKind::TarGz, {{"small.swf", small}, {"large.swf", large}}));
    const std::vector<Source> sources = collectSources({folder.file("pack.tar.gz")});
    ASSERT_EQ(sources.size(), 2u);
    MemberReader reader(small.size() + 1);
    Failure failure;
    const NullProgress progress;
    for (const auto& [source, bytes, inMemory] : {std::tuple{&sources[0], &small, true}, std::tuple{&sources[1], &large, false}}) {
        ASSERT_TRUE(reader.read(*source->member, failure, progress)) << failure.text;
        EXPECT_EQ(reader.spool().inMemory(), inMemory);
        EXPECT_EQ(readFile(reader.path()), *bytes);
        EXPECT_EQ(temporary.entries(), std::vector<std::string>{});
    }
    // Read again from the start: the reader goes back to the archive's beginning.
    ASSERT_TRUE(reader.read(*sources[0].member, failure, progress)) << failure.text;
    EXPECT_EQ(readFile(reader.path()), small);
    reader.release();
    EXPECT_EQ(reader.path(), "");
}

// A member of unknown size starts in memory and moves to the unnamed file when it outgrows the
// limit, keeping every byte in order.
TEST(MemberSpoolTest, GrowingPastTheLimitMovesTheBytesToAFile) {
    TempFolder temporary;
    ScopedEnvironment tmpdir("TMPDIR", temporary.path());
    platform::MemberSpool spool(1000);
    ASSERT_TRUE(spool.begin());
    Bytes all;
    for (std::uint8_t piece = 1; piece <= 5; ++piece) {
        const Bytes bytes(300, piece);
        ASSERT_TRUE(spool.append(bytes));
        all.insert(all.end(), bytes.begin(), bytes.end());
        EXPECT_EQ(spool.inMemory(), piece <= 3) << int{piece};
    }
    ASSERT_TRUE(spool.finish());
    EXPECT_EQ(readFile(spool.path()), all);
    EXPECT_EQ(temporary.entries(), std::vector<std::string>{});
}

} // namespace
} // namespace tovarel::cli
