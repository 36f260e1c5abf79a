// Merging files: the exact concatenation in the order given, and a target that survives failures.
#include "core/file_merge.h"
#include "core/mp3_info_frame.h"
#include "platform/write_failure_seam.h"
#include "tests/support/swf_builder.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

namespace tovarel {
namespace {

using testing::Bytes;
using testing::readFile;
using testing::TempFolder;
using testing::writeFile;

// Bytes of a given size whose content differs from file to file.
Bytes content(std::size_t size, std::uint8_t seed) {
    // Byte i is i*31 + seed + (i >> 9), cut to 8 bits. i*31 alone repeats every 256 bytes, and the
    // i >> 9 term shifts each 512-byte block, so bytes written at a wrong offset are unlikely to
    // match by chance.
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 31 + seed + (i >> 9));
    return bytes;
}

// put writes the bytes into the fixture's temporary folder and returns the full path, so inputs
// can be written inline in the calls to mergeFiles.
class FileMergeTest : public ::testing::Test {
protected:
    std::string put(const std::string& name, const Bytes& bytes) {
        EXPECT_TRUE(writeFile(folder.file(name), bytes));
        return folder.file(name);
    }
    TempFolder folder;
};

TEST_F(FileMergeTest, TheTargetIsTheExactConcatenationInOrder) {
    // Sizes around the buffer size and an empty file.
    const Bytes a = content(kMergeBufferSize + 1, 1), b = content(3, 2), c = content(0, 3), d = content(2 * kMergeBufferSize, 4);
    // a needs one read beyond a full buffer, c contributes nothing, and d ends exactly on a buffer
    // boundary.
    const std::vector<std::string> inputs = {put("a.mp3", a), put("b.mp3", b), put("c.mp3", c), put("d.mp3", d)};
    const std::string target = folder.file("merged.mp3");
    // ASSERT stops the test here, so a failed merge is not also reported as a content mismatch.
    ASSERT_TRUE(mergeFiles(inputs, target));
    Bytes expected;
    for (const Bytes* part : {&a, &b, &c, &d})
        expected.insert(expected.end(), part->begin(), part->end());
    EXPECT_EQ(readFile(target), expected);

    // Another order gives another file; the same input twice is taken twice.
    ASSERT_TRUE(mergeFiles({inputs[1], inputs[0], inputs[1]}, target));
    // The second merge writes b, a, b over the first result, so the expected bytes are rebuilt in
    // that order.
    Bytes reordered = b;
    reordered.insert(reordered.end(), a.begin(), a.end());
    reordered.insert(reordered.end(), b.begin(), b.end());
    EXPECT_EQ(readFile(target), reordered) << "an existing target is replaced";
}

TEST_F(FileMergeTest, TagsAndInfoFramesThatDescribeOneFileAreLeftOut) {
    // Tagged gapless files: an ID3v2 tag (with a footer, in one), an Info frame, then the frames.
    Mp3FrameHeader like;
    like.version = 10;
    like.layer = 3;
    like.sampleRate = 44100;
    like.channels = 2;
    const Bytes info = mp3InfoFrame(like, {10, 5000, 1105, 700, true});
    const auto tagged = [&](const Bytes& frames, bool footer) {
        // The size bytes 0, 0, 1, 2 carry 7 bits each, giving 1 * 128 + 2 = 130. Flag 0x10
        // announces a 10-byte footer, which the resize adds after the tag body.
        Bytes file = {'I', 'D', '3', 4, 0, static_cast<std::uint8_t>(footer ? 0x10 : 0), 0, 0, 1, 2}; // 130 bytes of tag
        file.resize(file.size() + 130 + (footer ? 10 : 0), 0);
        file.insert(file.end(), info.begin(), info.end());
        file.insert(file.end(), frames.begin(), frames.end());
        return file;
    };
    const Bytes a = content(4000, 1), b = content(3000, 2), plain = content(500, 3);
    const std::string target = folder.file("merged.mp3");
    ASSERT_TRUE(mergeFiles({put("a.mp3", tagged(a, false)), put("b.mp3", tagged(b, true)), put("c.mp3", plain)}, target));
    // Only the frame bytes of the two tagged files remain, while the untagged file is copied
    // whole.
    Bytes expected = a;
    expected.insert(expected.end(), b.begin(), b.end());
    expected.insert(expected.end(), plain.begin(), plain.end());
    EXPECT_EQ(readFile(target), expected);
}

TEST_F(FileMergeTest, FailuresKeepTheTargetAndLeaveNothingBehind) {
    const std::string a = put("a.mp3", content(100'000, 1)), b = put("b.mp3", content(900'000, 2));
    // The target already exists with three bytes, standing for a file the user chose to overwrite.
    const std::string target = put("merged.mp3", {1, 2, 3});
    const auto names = [&] { return folder.entries(); };
    const std::vector<std::string> before = names();

    EXPECT_FALSE(mergeFiles({a, folder.file("missing.mp3"), b}, target)) << "an input vanished";
    EXPECT_FALSE(mergeFiles({a, folder.path()}, target)) << "an input that cannot be read";
    EXPECT_FALSE(mergeFiles({a, b}, folder.file("no-such-folder/merged.mp3"))) << "the target cannot be made";
    // The write limits fall before the first byte, after one byte, exactly between the
    // 100,000-byte and 900,000-byte inputs, inside the second one, and one byte short of the
    // 1,000,000-byte total.
    for (const std::uint64_t room : {0ull, 1ull, 100'000ull, 524'289ull, 999'999ull}) {
        platform::failWritesAfter(room);
        EXPECT_FALSE(mergeFiles({a, b}, target)) << "the disk fills after " << room << " bytes";
        // Reset after each attempt, so the next call and later tests write normally.
        platform::stopFailingWrites();
    }
    EXPECT_EQ(readFile(target), (Bytes{1, 2, 3})) << "the file the user chose to replace is still whole";
    // The folder listing matches the one taken before the failures, showing no temporary or
    // partial file was left.
    EXPECT_EQ(names(), before) << "no partial file is left";
}

} // namespace
} // namespace tovarel
