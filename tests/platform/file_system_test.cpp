// Files and folders as a whole: existence, renaming without replacing, copying, folders.
#include "platform/file_system.h"
#include "platform/write_failure_seam.h"
#include "tests/support/swf_builder.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace tovarel::platform {
namespace {

using testing::Bytes;
using testing::readFile;
using testing::TempFolder;
using testing::writeFile;

// Bytes longer than one copy chunk, none of them repeating its neighbour.
Bytes patterned(std::size_t size) {
    // Byte i holds i * 7 cut to eight bits, so neighbours always differ by 7 modulo 256. For
    // example, bytes 36 and 37 hold 252 and 3, because 37 * 7 = 259 wraps to 3. Any byte that is
    // dropped, doubled or moved therefore shows up in the content comparison.
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7);
    return bytes;
}

TEST(FileSystemTest, ExistenceTests) {
    TempFolder folder;
    const std::string file = folder.file("a.swf");
    ASSERT_TRUE(writeFile(file, {1}));
    // Nothing named missing-target is ever created, so the link stays dangling. The checks below
    // expect fileExists to look at the name itself and not follow the link.
    ASSERT_EQ(::symlink("missing-target", folder.file("dangling").c_str()), 0);

    EXPECT_TRUE(fileExists(file));
    EXPECT_TRUE(fileExists(folder.path())) << "folders count as existing names";
    EXPECT_TRUE(fileExists(folder.file("dangling"))) << "a dangling link still occupies its name";
    EXPECT_FALSE(fileExists(folder.file("b.swf")));
    // An empty path must count as missing; it must not stand for the current folder.
    EXPECT_FALSE(fileExists(""));

    // directoryExists and regularFileExists tell the two kinds apart, while fileExists accepts
    // either kind.
    EXPECT_TRUE(directoryExists(folder.path()));
    EXPECT_FALSE(directoryExists(file));
    EXPECT_TRUE(regularFileExists(file));
    EXPECT_FALSE(regularFileExists(folder.path()));
}

TEST(FileSystemTest, RenameNeverReplacesAnExistingFile) {
    TempFolder folder;
    const std::string from = folder.file("movie_001.mp3");
    const std::string to = folder.file("movie.mp3");
    ASSERT_TRUE(writeFile(from, {1}));
    ASSERT_TRUE(writeFile(to, {2}));

    // Both names exist, so the rename must refuse. Checking both contents shows that nothing was
    // swapped or overwritten.
    EXPECT_FALSE(renameNoReplace(from, to));
    EXPECT_EQ(readFile(from), Bytes{1});
    EXPECT_EQ(readFile(to), Bytes{2});

    // Once the target name is free, the same call succeeds, the source name disappears and its
    // byte 1 arrives under the new name.
    ASSERT_TRUE(removeFile(to));
    EXPECT_TRUE(renameNoReplace(from, to));
    EXPECT_FALSE(fileExists(from));
    EXPECT_EQ(readFile(to), Bytes{1});
}

TEST(FileSystemTest, CopyMakesANewFileOnly) {
    TempFolder folder;
    // Three million patterned bytes make the copy span many chunks, and a full comparison catches
    // any chunk that lands in the wrong place.
    const Bytes content = patterned(3'000'000);
    ASSERT_TRUE(writeFile(folder.file("src"), content));
    ASSERT_TRUE(writeFile(folder.file("existing"), {9}));

    EXPECT_TRUE(copyToNewFile(folder.file("src"), folder.file("copy")));
    EXPECT_EQ(readFile(folder.file("copy")), content);

    // copyToNewFile refuses an existing destination and keeps its single byte 9, unlike
    // copyReplacing, which overwrites.
    EXPECT_FALSE(copyToNewFile(folder.file("src"), folder.file("existing")));
    EXPECT_EQ(readFile(folder.file("existing")), Bytes{9});

    // A missing source must fail before the destination is created, so no empty file named never
    // is left.
    EXPECT_FALSE(copyToNewFile(folder.file("missing"), folder.file("never")));
    EXPECT_FALSE(fileExists(folder.file("never")));
}

// Save As replaces a file the user agreed to overwrite; a failure must not cost the old file.
TEST(FileSystemTest, CopyReplacingKeepsTheOldFileUntilTheCopyIsWhole) {
    TempFolder folder;
    const Bytes content = patterned(3'000'000);
    ASSERT_TRUE(writeFile(folder.file("src"), content));
    ASSERT_TRUE(writeFile(folder.file("old"), {9}));

    EXPECT_TRUE(copyReplacing(folder.file("src"), folder.file("new")));
    EXPECT_EQ(readFile(folder.file("new")), content);
    EXPECT_TRUE(copyReplacing(folder.file("src"), folder.file("old")));
    EXPECT_EQ(readFile(folder.file("old")), content);
    // The content check afterwards shows that the source was not emptied by being opened as its
    // own destination.
    EXPECT_TRUE(copyReplacing(folder.file("src"), folder.file("src"))) << "onto itself";
    EXPECT_EQ(readFile(folder.file("src")), content);

    // Restores the one-byte file so that each failing call below can be shown to leave it intact.
    ASSERT_TRUE(writeFile(folder.file("old"), {9}));
    EXPECT_FALSE(copyReplacing(folder.file("missing"), folder.file("old")));
    // The destination's folder does not exist, so nothing can be created there.
    EXPECT_FALSE(copyReplacing(folder.file("src"), folder.file("no-such-folder/x")));
    // The write seam lets one million bytes through and fails the rest, so the three-million-byte
    // copy breaks partway through.
    failWritesAfter(1'000'000);
    EXPECT_FALSE(copyReplacing(folder.file("src"), folder.file("old"))) << "the disk fills up";
    stopFailingWrites();
    EXPECT_EQ(readFile(folder.file("old")), Bytes{9});
    // Only the three names made above remain; no temporary or partial file from the failed copies
    // is left beside them.
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"new", "old", "src"})) << "no partial copy left";
}

TEST(FileSystemTest, SameFileMeansTheSameFileOnDisk) {
    TempFolder folder;
    ASSERT_TRUE(writeFile(folder.file("a.mp3"), {1}));
    ASSERT_TRUE(writeFile(folder.file("A.mp3"), {1}));
    // The relative symlink resolves inside the folder. Together with the hard link, this gives two
    // more names for a.mp3, besides the ./ spelling below.
    ASSERT_EQ(::symlink("a.mp3", folder.file("link.mp3").c_str()), 0);
    ASSERT_EQ(::link(folder.file("a.mp3").c_str(), folder.file("hard.mp3").c_str()), 0);
    // Each case compares a.mp3 with other, and same tells whether both are expected to be one file
    // on disk.
    const struct {
        std::string other;
        bool same;
    } cases[] = {
        {folder.file("a.mp3"), true},
        {folder.path() + "/./a.mp3", true},
        {folder.file("link.mp3"), true},
        {folder.file("hard.mp3"), true},
        {folder.file("A.mp3"), false}, // letter case makes another file here
        {folder.file("missing.mp3"), false},
        {"", false},
    };
    // Streaming c.other names the case that failed.
    for (const auto& c : cases)
        EXPECT_EQ(isSameFile(folder.file("a.mp3"), c.other), c.same) << c.other;
}

TEST(FileSystemTest, FolderCreation) {
    TempFolder folder;
    EXPECT_TRUE(createFolder(folder.file("out")));
    // An existing folder counts as success, so callers need not check for it first.
    EXPECT_TRUE(createFolder(folder.file("out"))) << "an existing folder is fine";
    ASSERT_TRUE(writeFile(folder.file("plain"), {1}));
    EXPECT_FALSE(createFolder(folder.file("plain"))) << "a file of that name is not a folder";
    // The parent a does not exist yet. createFolder makes one level only, while createFolders
    // makes every missing level.
    EXPECT_FALSE(createFolder(folder.file("a/b"))) << "one level only";
    EXPECT_TRUE(createFolders(folder.file("a/b/c")));
    EXPECT_TRUE(directoryExists(folder.file("a/b/c")));
}

TEST(FileSystemTest, CanonicalPathResolvesLinksAndDots) {
    TempFolder folder;
    ASSERT_TRUE(createFolder(folder.file("real")));
    ASSERT_TRUE(writeFile(folder.file("real/m.swf"), {1}));
    ASSERT_EQ(::symlink("real", folder.file("link").c_str()), 0);
    // The path goes through the link, back up with .. and through ./, and is expected to reach the
    // same file as the direct path.
    const auto viaLink = canonicalPath(folder.file("link/../real/./m.swf"));
    const auto direct = canonicalPath(folder.file("real/m.swf"));
    // direct must hold a value; otherwise the comparisons below would pass with two empty results.
    ASSERT_TRUE(direct);
    EXPECT_EQ(viaLink, direct);
    EXPECT_EQ(canonicalPath(folder.file("link/m.swf")), direct);
    // A name that does not exist yields no canonical path at all.
    EXPECT_EQ(canonicalPath(folder.file("missing.swf")), std::nullopt);
}

// One step of a link: an absolute target as it stands, a relative one from the link's folder
// (not from the current folder); a file, a folder or nothing at all is no link.
TEST(FileSystemTest, LinkTargetIsOneStepFromTheLinksFolder) {
    TempFolder folder;
    ASSERT_TRUE(createFolder(folder.file("sub")));
    ASSERT_TRUE(writeFile(folder.file("sub/m.swf"), {1}));
    ASSERT_EQ(::symlink("m.swf", folder.file("sub/relative").c_str()), 0);
    ASSERT_EQ(::symlink(folder.file("sub/relative").c_str(), folder.file("absolute").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", folder.file("dangling").c_str()), 0);
    // The relative target m.swf is taken from sub, the link's folder, so the result is sub/m.swf.
    EXPECT_EQ(linkTarget(folder.file("sub/relative")), folder.file("sub/m.swf"));
    // The absolute link points at another link. Only one step is followed, so the result is
    // sub/relative and not sub/m.swf.
    EXPECT_EQ(linkTarget(folder.file("absolute")), folder.file("sub/relative"));
    // A dangling target is still resolved against the link's folder, even though nothing exists
    // there.
    EXPECT_EQ(linkTarget(folder.file("dangling")), folder.file("nowhere"));
    for (const char* notALink : {"sub/m.swf", "sub", "missing"})
        EXPECT_EQ(linkTarget(folder.file(notALink)), std::nullopt) << notALink;
}

} // namespace
} // namespace tovarel::platform
