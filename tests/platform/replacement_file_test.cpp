// A replacement file: the target keeps its content until the replacement is committed whole.
#include "platform/file_system.h"
#include "platform/replacement_file.h"
#include "platform/write_failure_seam.h"
#include "tests/support/swf_builder.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovarel::platform {
namespace {

using testing::Bytes;
using testing::readFile;
using testing::TempFolder;
using testing::writeFile;

TEST(ReplacementFileTest, TheTargetChangesOnlyOnCommit) {
    TempFolder folder;
    const std::string target = folder.file("merged.mp3");
    ASSERT_TRUE(writeFile(target, {1, 2, 3}));
    {
        ReplacementFile replacement(target);
        ASSERT_TRUE(replacement.isOpen());
        // find returning 0 checks a prefix: a dot-hidden name built from the target's name plus
        // .part-, in the target's own folder, followed by a varying tail.
        EXPECT_EQ(replacement.temporaryPath().find(folder.path() + "/.merged.mp3.part-"), 0u) << "hidden, beside the target";
        ASSERT_TRUE(replacement.file().write("abc", 3));
        // Bytes already written to the replacement leave the target untouched.
        EXPECT_EQ(readFile(target), (Bytes{1, 2, 3}));
    } // not committed
    EXPECT_EQ(readFile(target), (Bytes{1, 2, 3}));
    // Destroying an uncommitted replacement removes its temporary file, so only the target
    // remains.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"merged.mp3"});

    {
        ReplacementFile replacement(target);
        ASSERT_TRUE(replacement.file().write("abc", 3));
        // commit moves the temporary content onto the target's name, and the temporary name is
        // gone afterwards.
        EXPECT_TRUE(replacement.commit());
    }
    EXPECT_EQ(readFile(target), (Bytes{'a', 'b', 'c'}));
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"merged.mp3"});

    // Two replacements of one target at once get different temporary names.
    ReplacementFile first(target), second(target);
    ASSERT_TRUE(first.isOpen() && second.isOpen());
    // Distinct temporary names keep two replacements from writing into one file.
    EXPECT_NE(first.temporaryPath(), second.temporaryPath());
}

TEST(ReplacementFileTest, FailuresLeaveTheTargetAndNothingElse) {
    TempFolder folder;
    const std::string target = folder.file("merged.mp3");
    ASSERT_TRUE(writeFile(target, {7}));

    // A missing folder means no temporary file can be made, and commit on such a replacement also
    // fails.
    EXPECT_FALSE(ReplacementFile(folder.file("missing/merged.mp3")).isOpen());
    EXPECT_FALSE(ReplacementFile(folder.file("missing/merged.mp3")).commit());
    {
        ReplacementFile replacement(target);
        failWritesAfter(10);
        const Bytes data(100'000, 9);
        // The write's result is ignored here; the stuck write failure has to surface at commit.
        replacement.file().write(data.data(), data.size());
        EXPECT_FALSE(replacement.commit()) << "the disk filled up";
        stopFailingWrites();
    }
    EXPECT_EQ(readFile(target), Bytes{7});
    // The failed commit kept the target's byte 7 and removed the temporary file.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"merged.mp3"});
}

} // namespace
} // namespace tovarel::platform
