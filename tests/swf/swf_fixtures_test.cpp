// Real movies made by Flash tools (the shared fixtures): their headers, and clean failures on broken ones.
#include "engine/source_jobs.h"
#include "swf/swf_image.h"
#include "tests/support/test_files.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>

namespace tovarel {
namespace {

// Runs every .swf in the shared fixtures folder through both a full SwfImage load and probeSource,
// and skips the test when that folder is absent. Names matched by expectedToFail must fail in both
// paths, each leaving an error code or a non-empty failure text. Every other file must load, and
// the probe must report the same movie record as the full load. Names listed in knownHeaders must
// also match their recorded compression and header fields. A second test decodes a few compressed
// fixtures and compares the image length with the length the file declares.
struct Expected {
    SwfCompression compression;
    SwfMovieInfo movie;
};

// Header values of some fixtures, as their authoring tools wrote them.
const std::map<std::string, Expected>& knownHeaders() {
    // Keys are bare file names as directory_iterator reports them, so a fixture is checked only
    // when its name matches exactly; fixtures absent from this map still get the generic checks.
    static const std::map<std::string, Expected> headers = {
        {"ruffle-rs__ruffle__swf__tests__swfs__lzma.swf",
         {SwfCompression::Lzma, {.width = 400, .height = 400, .frameRate = 60, .frameCount = 1, .version = 32}}},
        {"ruffle-rs__ruffle__tests__tests__swfs__avm2__rng__test.swf",
         {SwfCompression::Lzma, {.width = 500, .height = 375, .frameRate = 24, .frameCount = 1, .version = 15}}},
        {"ruffle-rs__ruffle__web__packages__demo__www__swfs__synj2.swf",
         {SwfCompression::Zlib, {.width = 640, .height = 480, .frameRate = 30, .frameCount = 3611, .version = 6}}},
        {"ruffle-rs__ruffle__web__packages__demo__www__swfs__alien_hominid.swf",
         {SwfCompression::None, {.width = 550, .height = 400, .frameRate = 24, .frameCount = 24, .version = 6}}},
        {"ruffle-rs__ruffle__tests__tests__swfs__avm2__audio_computespectrum__test.swf",
         {SwfCompression::Zlib, {.width = 1024, .height = 1024, .frameRate = 24, .frameCount = 1, .version = 15}}},
        {"mozilla__shumway__examples__audio__sound2.swf",
         {SwfCompression::Zlib, {.width = 550, .height = 400, .frameRate = 24, .frameCount = 79, .version = 17}}},
    };
    return headers;
}

// Files that are not movies at all, or whose header is unusable.
bool expectedToFail(const std::string& name) {
    // Matching is by substring, so any file name that contains one of these four names counts as
    // broken.
    for (const char* broken : {"bug1157243__empty.swf", "bug1157243__invalid.swf", "no_correct_file_text.swf",
                               "crash-0.5.5-cvs-truncated2.swf"}) {
        if (name.find(broken) != std::string::npos)
            return true;
    }
    return false;
}

TEST(SwfFixturesTest, EveryMovieLoadsAndEveryBrokenFileFailsCleanly) {
    const auto folder = testing::sharedFixturesFolder();
    if (!folder)
        GTEST_SKIP() << "../shared/fixtures is not present in this checkout";
    int movies = 0;
    for (const auto& entry : std::filesystem::directory_iterator(*folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".swf")
            continue;
        SCOPED_TRACE(name);
        ++movies;
        SwfImage whole;
        // The false argument asks for the whole decoded image, the same mode that
        // CompressedBodiesDecodeToTheirDeclaredLength relies on for data() and length().
        const bool loaded = whole.load(entry.path().string(), false);
        Failure probeFailure;
        const std::optional<SourceFacts> probed = probeSource(entry.path().string(), SourceKind::Swf, probeFailure);
        if (expectedToFail(name)) {
            EXPECT_FALSE(loaded);
            EXPECT_FALSE(probed);
            EXPECT_NE(whole.error(), SwfLoadError::None);
            EXPECT_FALSE(probeFailure.text.empty());
            continue;
        }
        ASSERT_TRUE(loaded) << describeSwfLoadError(whole.error(), whole.systemError());
        ASSERT_TRUE(probed) << probeFailure.text;
        EXPECT_EQ(probed->movie, whole.movie()) << "the probe reads the same header as a full load";
        // The first tag must start inside the image, so header parsing never went past the bytes
        // that were loaded.
        EXPECT_GE(whole.length(), whole.firstTagOffset());
        if (const auto known = knownHeaders().find(name); known != knownHeaders().end()) {
            EXPECT_EQ(whole.compression(), known->second.compression);
            EXPECT_EQ(whole.movie(), known->second.movie);
        }
    }
    // Without this floor, a folder with no .swf files would pass without checking anything.
    EXPECT_GE(movies, 20);
}

// Compressed fixtures decode completely: the image reaches the length the header declares.
TEST(SwfFixturesTest, CompressedBodiesDecodeToTheirDeclaredLength) {
    const auto folder = testing::sharedFixturesFolder();
    if (!folder)
        GTEST_SKIP() << "../shared/fixtures is not present in this checkout";
    for (const char* name : {"ruffle-rs__ruffle__swf__tests__swfs__lzma.swf",
                             "ruffle-rs__ruffle__tests__tests__swfs__avm2__rng__test.swf",
                             "ruffle-rs__ruffle__web__packages__demo__www__swfs__dad_n_me.swf",
                             "mozilla__shumway__examples__racing__race.swf"}) {
        SwfImage swf;
        ASSERT_TRUE(swf.load(*folder + "/" + name, false)) << name;
        const std::uint8_t* header = swf.data();
        // Bytes 4 to 7 hold the declared length in little-endian order. The last byte is widened
        // to uint32 before the 24-bit shift, so a high bit of 1 cannot overflow a signed int.
        const std::uint32_t declared = header[4] | (header[5] << 8) | (header[6] << 16) | (std::uint32_t{header[7]} << 24);
        EXPECT_EQ(swf.length(), declared) << name;
    }
}

} // namespace
} // namespace tovarel
