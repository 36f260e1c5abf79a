// Reading ActionScript 3 bytecode: the ABC data of every movie among the shared fixtures reads
// whole, its classes, methods and bodies hold together; ABC data cut short or with an unknown
// kind is refused rather than half read.
#include "script/abc_file.h"

#include "core/progress.h"
#include "swf/soundtrack_score_reader.h"
#include "swf/swf_image.h"
#include "swf/swf_tag_walker.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tovarel {
namespace {

std::vector<std::vector<std::uint8_t>> abcBlocksOf(const std::string& path) {
    SwfImage image;
    if (!image.load(path, false))
        return {};
    SoundtrackScoreReader reader(image.frameRateFixed(), image.movie().version);
    NullProgress progress;
    walkSwfTags(image, reader, progress);
    return reader.takeScore().abcBlocks;
}

std::string nameOf(const abc::AbcFile& file, std::uint32_t multiname) {
    if (multiname == 0 || multiname >= file.pool.multinames.size())
        return {};
    const std::uint32_t name = file.pool.multinames[multiname].name;
    return name < file.pool.strings.size() ? file.pool.strings[name] : std::string{};
}

TEST(AbcFileTest, EveryFixtureReadsWhole) {
    const auto folder = testing::sharedFixturesFolder();
    if (!folder)
        GTEST_SKIP() << "../shared/fixtures is not present in this checkout";
    int blocks = 0;
    std::set<std::string> classes;
    for (const auto& entry : std::filesystem::directory_iterator(*folder)) {
        if (entry.path().extension() != ".swf")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        for (const auto& data : abcBlocksOf(entry.path().string())) {
            ++blocks;
            const auto file = abc::readAbcFile(data);
            ASSERT_TRUE(file);
            EXPECT_EQ(file->majorVersion, 46);
            EXPECT_EQ(file->instances.size(), file->classes.size());
            for (const abc::MethodBody& body : file->bodies) {
                ASSERT_LT(body.method, file->methods.size());
                EXPECT_FALSE(body.code.empty());
            }
            for (const abc::Instance& instance : file->instances) {
                EXPECT_LT(instance.initializer, file->methods.size());
                classes.insert(nameOf(*file, instance.name));
            }
            for (const abc::Script& script : file->scripts)
                EXPECT_LT(script.initializer, file->methods.size());
        }
    }
    EXPECT_GE(blocks, 8) << "the AS3 games and tests among the fixtures";
    EXPECT_TRUE(classes.contains("Main") || classes.contains("Preloader")) << "a document class by its usual name";
}

TEST(AbcFileTest, CutShortOrUnknownIsRefused) {
    // A smallest file: versions, an empty pool, one method with its body (returnvoid).
    const std::vector<std::uint8_t> smallest = {
        0x10, 0x00, 0x2E, 0x00,             // minor 16, major 46
        0, 0, 0, 0, 0, 0, 0,                // the seven pool tables, empty
        1, 0, 0, 0, 0,                      // a method: no params, any return type, no name, no flags
        0,                                  // no metadata
        0,                                  // no classes
        1, 0, 0,                            // a script: method 0, no traits
        1, 0, 1, 1, 0, 1, 1, 0x47, 0, 0,    // its body: max stack 1, 1 local, scopes 0-1, returnvoid
    };
    const auto file = abc::readAbcFile(smallest);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->bodies.size(), 1u);
    EXPECT_EQ(file->bodies[0].code, std::vector<std::uint8_t>{0x47});
    EXPECT_EQ(file->methods[0].body, 0u);
    for (std::size_t size = 0; size < smallest.size(); ++size)
        EXPECT_FALSE(abc::readAbcFile(std::span(smallest.data(), size))) << "cut to " << size;

    std::vector<std::uint8_t> unknownKind = smallest;
    unknownKind[10] = 2;                                        // two multinames: one read
    unknownKind.insert(unknownKind.begin() + 11, {0x42, 0, 0}); // of a kind that does not exist
    EXPECT_FALSE(abc::readAbcFile(unknownKind));
    std::vector<std::uint8_t> hugeCount = smallest;
    hugeCount[11] = 0xFF;                                       // methods: a count far past the data
    hugeCount.insert(hugeCount.begin() + 12, {0xFF, 0xFF, 0xFF, 0x0F});
    EXPECT_FALSE(abc::readAbcFile(hugeCount));
}

} // namespace
} // namespace tovarel
