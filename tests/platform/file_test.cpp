// The owned file handle: creation modes, buffered writes, short writes, failing reads, seeking.
#include "platform/file.h"
#include "platform/read_failure_seam.h"
#include "platform/write_failure_seam.h"
#include "tests/support/swf_builder.h"
#include "tests/support/test_files.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <numeric>

namespace tovarel::platform {
namespace {

using testing::Bytes;
using testing::readFile;
using testing::TempFolder;
using testing::writeFile;

// Byte i holds i modulo 256, because iota wraps the uint8_t. Any position can then be checked from
// its index, as the seek test does with 998 % 256.
Bytes counting(std::size_t size) {
    Bytes bytes(size);
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
    return bytes;
}

TEST(FileTest, CreateNewClaimsOnlyAFreeName) {
    TempFolder folder;
    const std::string path = folder.file("taken.mp3");
    ASSERT_TRUE(writeFile(path, {1, 2, 3}));

    // createNew must not open a taken name. error() keeps EEXIST, so a caller can tell a taken
    // name from other failures.
    File second = File::createNew(path);
    EXPECT_FALSE(second.isOpen());
    EXPECT_EQ(second.error(), EEXIST);
    EXPECT_EQ(readFile(path), (Bytes{1, 2, 3})) << "the existing file must stay untouched";

    File fresh = File::createNew(folder.file("free.mp3"));
    EXPECT_TRUE(fresh.isOpen());
}

TEST(FileTest, CreateAlwaysEmptiesAnExistingFile) {
    TempFolder folder;
    const std::string path = folder.file("out.wav");
    // The file starts with 100 bytes; only the 2 written afterwards remain, which shows that
    // createAlways truncates rather than overwriting in place.
    ASSERT_TRUE(writeFile(path, counting(100)));
    File file = File::createAlways(path);
    ASSERT_TRUE(file.write("ab", 2));
    ASSERT_TRUE(file.close());
    EXPECT_EQ(readFile(path), (Bytes{'a', 'b'}));
}

TEST(FileTest, MixedSmallAndLargeWritesArriveInOrder) {
    TempFolder folder;
    const std::string path = folder.file("mixed.bin");
    // Small writes of 1, 8 and 15 bytes (round * 7 + 1) alternate with 300000-byte writes, so each
    // buffered small piece must reach the file before the next large block.
    const Bytes large = counting(300'000);
    Bytes expected;
    {
        File file = File::createNew(path);
        ASSERT_TRUE(file);
        for (int round = 0; round < 3; ++round) {
            const Bytes small = counting(static_cast<std::size_t>(round) * 7 + 1);
            ASSERT_TRUE(file.write(small.data(), small.size()));
            ASSERT_TRUE(file.write(large.data(), large.size()));
            expected.insert(expected.end(), small.begin(), small.end());
            expected.insert(expected.end(), large.begin(), large.end());
        }
        // The expected size is 3 * 300000 + 1 + 8 + 15 = 900024 bytes, even though part of it has
        // not reached the disk yet.
        EXPECT_EQ(file.size(), expected.size()) << "size counts what is still buffered";
        // Closing on destruction writes out the rest.
    }
    EXPECT_EQ(readFile(path), expected);
}

TEST(FileTest, SeekPatchesEarlierBytesAsAHeaderUpdateDoes) {
    TempFolder folder;
    const std::string path = folder.file("patched.wav");
    File file = File::createNew(path);
    ASSERT_TRUE(file.write(counting(44).data(), 44));
    ASSERT_TRUE(file.write(counting(10).data(), 10));
    // Seeking back to offset 4 after 54 bytes overwrites bytes 4 and 5 only. The 10 later bytes
    // stay, so the file remains 54 bytes long.
    ASSERT_TRUE(file.seek(4));
    ASSERT_TRUE(file.write("\xff\xfe", 2));
    ASSERT_TRUE(file.close());
    Bytes expected = counting(44);
    const Bytes tail = counting(10);
    expected.insert(expected.end(), tail.begin(), tail.end());
    expected[4] = 0xff;
    expected[5] = 0xfe;
    EXPECT_EQ(readFile(path), expected);
}

TEST(FileTest, ReadReturnsShortCountOnlyAtTheEnd) {
    TempFolder folder;
    const std::string path = folder.file("in.bin");
    ASSERT_TRUE(writeFile(path, counting(1000)));
    File file = File::openRead(path);
    Bytes buffer(600);
    // The file holds 1000 bytes, so 600-byte reads give 600, then the 400 left, then 0. A count
    // below the request means the end of the file.
    EXPECT_EQ(file.read(buffer.data(), 600), 600u);
    EXPECT_EQ(file.read(buffer.data(), 600), 400u);
    EXPECT_EQ(file.read(buffer.data(), 600), 0u);
    // From 998 only 2 bytes remain, and the first of them holds 998 % 256 = 230.
    ASSERT_TRUE(file.seek(998));
    EXPECT_EQ(file.read(buffer.data(), 600), 2u);
    EXPECT_EQ(buffer[0], 998 % 256);
}

TEST(FileTest, OpeningAMissingFileFailsWithItsReason) {
    File file = File::openRead("/nonexistent-folder-of-tovarel/movie.swf");
    // Testing the File as a bool reports whether it opened.
    EXPECT_FALSE(file);
    EXPECT_EQ(file.error(), ENOENT);
}

TEST(FileTest, ReadingAFolderFailsInsteadOfReturningNothing) {
    TempFolder folder;
    File file = File::openRead(folder.path());
    Bytes buffer(16);
    // Either the open fails or the read returns no value; both count as failure, because which
    // step refuses a folder is left to the system.
    EXPECT_FALSE(file.isOpen() && file.read(buffer.data(), buffer.size()).has_value());
}

// A full disk: the writes that do not fit fail, and the failure sticks to the file, so the
// caller learns it at the latest when it closes the file.
TEST(FileTest, ShortWritesAreReportedAndStick) {
    TempFolder folder;
    // Every limit is below the 300000 bytes written in three 100000-byte writes, so in each case
    // the disk fills up and fits is false.
    for (const std::size_t limit : {std::size_t{0}, std::size_t{10}, std::size_t{65536}, std::size_t{200'000}}) {
        const std::string path = folder.file("full-" + std::to_string(limit));
        File file = File::createNew(path);
        ASSERT_TRUE(file);
        failWritesAfter(limit);
        const Bytes data = counting(100'000);
        bool allAccepted = true;
        for (int i = 0; i < 3; ++i)
            allAccepted = file.write(data.data(), data.size()) && allAccepted;
        const bool closed = file.close();
        stopFailingWrites();
        const bool fits = limit >= 300'000;
        EXPECT_EQ(allAccepted && closed, fits) << limit;
        EXPECT_EQ(file.writeFailed(), !fits) << limit;
        // Whatever reached the disk before the failure may remain, but never more than the limit.
        EXPECT_LE(readFile(path).size(), limit) << limit;
    }
}

// A disk that fails while a file is read: the reads that would pass the allowance fail with an
// I/O error and deliver nothing, never a short count that would pass for the end of the file.
TEST(FileTest, FailingReadsReportAnIoErrorNotTheEnd) {
    TempFolder folder;
    const std::string path = folder.file("in.bin");
    ASSERT_TRUE(writeFile(path, counting(100'000)));
    const struct {
        std::uint64_t allowance;
        int wholeReads; // of 30000 bytes, before the first failure
    } cases[] = {{0, 0}, {10, 0}, {30'000, 1}, {65'536, 2}, {100'000, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.allowance);
        File file = File::openRead(path);
        ASSERT_TRUE(file);
        failReadsAfter(c.allowance);
        Bytes buffer(30'000);
        int wholeReads = 0;
        std::optional<std::size_t> count;
        // The loop stops at the first failed or short read, and count keeps that last result.
        while ((count = file.read(buffer.data(), buffer.size())) && *count == buffer.size())
            ++wholeReads;
        const int error = file.error();
        // A further one-byte read must still fail while the seam is active, so the error is not
        // cleared after one report.
        const bool failsStill = !file.read(buffer.data(), 1).has_value();
        stopFailingReads();
        EXPECT_EQ(wholeReads, c.wholeReads);
        EXPECT_FALSE(count.has_value()) << "the last 10000 bytes are never delivered as the end of the file";
        EXPECT_EQ(error, EIO);
        EXPECT_TRUE(failsStill);
        // Once the seam stops, a seek to the start and a full read succeed, so the failure did not
        // spoil the handle.
        ASSERT_TRUE(file.seek(0));
        EXPECT_EQ(file.read(buffer.data(), buffer.size()), buffer.size()) << "reads work again once the disk does";
    }
}

TEST(FileTest, MovingHandsOverTheOpenFile) {
    TempFolder folder;
    const std::string path = folder.file("moved.bin");
    File first = File::createNew(path);
    ASSERT_TRUE(first.write("xy", 2));
    File second = std::move(first);
    EXPECT_FALSE(first.isOpen()); // NOLINT(bugprone-use-after-move): the moved-from state is defined
    ASSERT_TRUE(second.write("z", 1));
    // Assigning an empty File closes second and writes out its buffered byte before the file is
    // read back.
    second = File();
    EXPECT_EQ(readFile(path), (Bytes{'x', 'y', 'z'}));
}

} // namespace
} // namespace tovarel::platform
