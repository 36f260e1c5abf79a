// Splitting "/" paths: file name, extension, folder.
#include "platform/path.h"

#include <gtest/gtest.h>

namespace tovarel::platform {
namespace {

// The case a/b.c/d shows that a dot in a folder name does not affect which part counts as the file
// name.
TEST(PathTest, FileNamePartIsTheTextAfterTheLastSlash) {
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"/home/u/movie.swf", "movie.swf"},
        {"movie.swf", "movie.swf"}, // no slash: the whole text
        {"/home/u/", ""},           // ends in a slash: empty
        {"/", ""},
        {"", ""},
        {"a/b.c/d", "d"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fileNamePart(c.path), c.name) << c.path;
}

TEST(PathTest, HasExtensionIgnoresLetterCase) {
    EXPECT_TRUE(hasExtension("/a/movie.swf", ".swf"));
    EXPECT_TRUE(hasExtension("/a/MOVIE.SWF", ".swf"));
    EXPECT_TRUE(hasExtension("movie.Flv", ".flv"));
    // The extension must come at the very end; a later suffix such as .bak hides it.
    EXPECT_FALSE(hasExtension("/a/movie.swf.bak", ".swf"));
    // A dot in a folder name is not the file's extension.
    EXPECT_FALSE(hasExtension("/a.swf/movie", ".swf"));
    // swf without a leading dot does not match .swf.
    EXPECT_FALSE(hasExtension("swf", ".swf"));
}

TEST(PathTest, WithoutExtensionAndFolderPart) {
    EXPECT_EQ(withoutExtension("/a/movie.swf"), "/a/movie");
    // A path whose only dot lies in a folder name comes back unchanged.
    EXPECT_EQ(withoutExtension("/a.b/movie"), "/a.b/movie");
    EXPECT_EQ(withoutExtension("movie.swf"), "movie");
    // folderPart keeps the trailing slash, and joinPath adds a slash only when one is missing.
    EXPECT_EQ(folderPart("/a/b/movie.swf"), "/a/b/");
    EXPECT_EQ(folderPart("movie.swf"), "");
    EXPECT_EQ(joinPath("/a/", "b"), "/a/b");
    EXPECT_EQ(joinPath("/a", "b"), "/a/b");
}

} // namespace
} // namespace tovarel::platform
