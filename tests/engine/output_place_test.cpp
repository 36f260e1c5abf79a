// Where a source's outputs go, decided once before its job: beside it (or its archive), else in the
// documents folder's folder for its kind, whether it is a loose file or an archive's member; or in
// the folder the user named. The probe that decides leaves nothing behind.
#include "engine/source_jobs.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "tests/support/test_files.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace tovarel {
namespace {

using namespace testing;

TEST(OutputPlaceTest, KindsAndMembersFollowOneRule) {
    TempFolder folder;
    TempFolder home;
    ScopedHome scope(home.path());
    const std::string documents = home.file("Documents");
    const struct {
        const char* name;
        SourceKind kind;
        PlaceOf place;
        std::string expected;
    } cases[] = {
        {"a movie in a folder that takes files", SourceKind::Swf, {"movie.swf", folder.path(), "", ""}, folder.file("movie")},
        {"a clip in a folder that takes files", SourceKind::Flv, {"clip.flv", folder.path(), "", ""}, folder.file("clip")},
        // Not even root may create files in /proc.
        {"a movie in a folder that takes none", SourceKind::Swf, {"movie.swf", "/proc", "", ""}, documents + "/SWF_MP3_Files/movie"},
        {"a clip in a folder that takes none", SourceKind::Flv, {"clip.flv", "/proc", "", ""}, documents + "/FLV_MP3_Files/clip"},
        {"a movie in an archive", SourceKind::Swf, {"game.swf", folder.path(), "pack/games", ""}, folder.file("pack/games/game")},
        {"a clip in an archive in a folder that takes none", SourceKind::Flv, {"talk.flv", "/proc", "pack/talks", ""},
         documents + "/FLV_MP3_Files/pack/talks/talk"},
        {"a movie in an archive in a folder that takes none", SourceKind::Swf, {"game.swf", "/proc", "pack", ""},
         documents + "/SWF_MP3_Files/pack/game"},
        {"a folder the user named", SourceKind::Flv, {"clip.flv", "/proc", "pack", folder.file("out/nested")},
         folder.file("out/nested/pack/clip")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const OutputJob job : {OutputJob::Convert, OutputJob::Soundtrack}) {
            const OutputPlace decided = decideOutputPlace(c.kind, job, c.place);
            ASSERT_TRUE(decided.base) << decided.failure.text;
            EXPECT_EQ(*decided.base, c.expected);
            for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path()))
                EXPECT_TRUE(entry.is_directory()) << "the probe left " << entry.path();
            for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path()))
                EXPECT_TRUE(entry.is_directory()) << "the probe left " << entry.path();
        }
    }
}

// A folder the user named that cannot be made, or takes no file, fails the source before its job:
// its sounds are not lost one by one.
TEST(OutputPlaceTest, AFolderTheUserNamedThatTakesNoFileFailsTheSource) {
    TempFolder folder;
    for (const std::string& named : {std::string("/proc/tovarel-out"), std::string("/proc")}) {
        const OutputPlace decided = decideOutputPlace(SourceKind::Swf, OutputJob::Convert, {"movie.swf", folder.path(), "", named});
        EXPECT_FALSE(decided.base) << named;
        EXPECT_EQ(decided.failure.kind, FailureKind::CannotCreateOutput);
        EXPECT_EQ(decided.failure.text, "cannot create files in the output folder " + named);
    }
    EXPECT_EQ(folder.entries(), std::vector<std::string>{});
}

// The place of a file on disk is its folder and name.
TEST(OutputPlaceTest, TheDefaultPlaceOfAFileIsBesideIt) {
    const PlaceOf place = placeOfFile("/music/games/level one.swf");
    EXPECT_EQ(place.name, "level one.swf");
    EXPECT_EQ(place.besideFolder, "/music/games/");
    EXPECT_EQ(place.innerFolder, "");
    EXPECT_EQ(place.outputFolder, "");
}

} // namespace
} // namespace tovarel
