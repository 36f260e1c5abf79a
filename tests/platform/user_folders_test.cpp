// The documents folder (XDG rules) and the program's own folder.
#include "platform/file_system.h"
#include "platform/user_folders.h"
#include "tests/support/swf_builder.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

namespace tovarel::platform {
namespace {

using testing::ScopedEnvironment;
using testing::ScopedHome;
using testing::TempFolder;

// The file begins with a comment line and a desktop entry, so the documents line must be found
// among other lines and keys.
void writeUserDirs(const TempFolder& home, const std::string& line) {
    ASSERT_TRUE(createFolders(home.file(".config")));
    const std::string text = "# written by a test\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n" + line + "\n";
    ASSERT_TRUE(testing::writeFile(home.file(".config/user-dirs.dirs"), testing::Bytes(text.begin(), text.end())));
}

TEST(UserFoldersTest, DocumentsDefaultsToHomeDocumentsAndIsCreated) {
    TempFolder home;
    ScopedHome scope(home.path());
    // Without a user-dirs file the result is Documents under HOME, with a trailing slash, and the
    // folder is created as well.
    EXPECT_EQ(documentsFolder(), home.file("Documents/"));
    EXPECT_TRUE(directoryExists(home.file("Documents")));
}

TEST(UserFoldersTest, DocumentsFromTheUserDirsFile) {
    TempFolder home;
    ScopedHome scope(home.path());
    writeUserDirs(home, "XDG_DOCUMENTS_DIR=\"$HOME/Papiers\"");
    // $HOME in the file is replaced by the home set for the test.
    EXPECT_EQ(documentsFolder(), home.file("Papiers/"));
    EXPECT_TRUE(directoryExists(home.file("Papiers")));
}

TEST(UserFoldersTest, DocumentsFromAnAbsolutePathInTheUserDirsFile) {
    TempFolder home;
    TempFolder elsewhere;
    ScopedHome scope(home.path());
    // Leading spaces, an absolute path and a space inside the name are all accepted.
    writeUserDirs(home, "  XDG_DOCUMENTS_DIR=\"" + elsewhere.file("My Docs") + "\"");
    EXPECT_EQ(documentsFolder(), elsewhere.file("My Docs/"));
}

TEST(UserFoldersTest, TheEnvironmentVariableWins) {
    TempFolder home;
    ScopedHome scope(home.path());
    writeUserDirs(home, "XDG_DOCUMENTS_DIR=\"$HOME/Papiers\"");
    // The variable points elsewhere than the file's entry, and its value is the one returned.
    ScopedEnvironment documents("XDG_DOCUMENTS_DIR", home.file("FromEnvironment"));
    EXPECT_EQ(documentsFolder(), home.file("FromEnvironment/"));
}

TEST(UserFoldersTest, NoDocumentsFolderWhenItCannotBeMade) {
    // Folders cannot be created under /proc, so there is no documents folder to return.
    ScopedHome scope("/proc/tovarel-no-such-home");
    EXPECT_EQ(documentsFolder(), std::nullopt);
}

TEST(UserFoldersTest, ProgramFolderHoldsTheRunningExecutable) {
    const auto folder = programFolder();
    ASSERT_TRUE(folder);
    // The folder ends in a slash, so appending a name gives a path directly; platform_tests is
    // expected to be the running test program.
    EXPECT_EQ(folder->back(), '/');
    EXPECT_TRUE(regularFileExists(*folder + "platform_tests"));
}

} // namespace
} // namespace tovarel::platform
