// Choosing the output folder: beside the source, else the documents folder, else the program's folder.
#include "core/output_folder.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/user_folders.h"
#include "swf/output_names.h"
#include "tests/support/swf_builder.h"
#include "tests/support/test_files.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovarel {
namespace {

using testing::ScopedHome;
using testing::TempFolder;

// The SWF naming rule, counting from 1 on every call as a fresh conversion does.
std::string firstFreeSwfName(const std::string& base) {
    // A fresh counter on each call means the name depends only on which files exist. For example,
    // with m_001 and m_002 taken the result is m_003.
    std::int32_t number = 1;
    return nextFreeSwfOutputName(base, number, ".mp3");
}

// The base for a loose file's outputs, by the default rule.
std::string chooseOutputBase(std::string_view sourcePath, std::string_view subFolder, const FirstFreeName& firstFreeName) {
    // The request carries only the source's file name and folder. An empty optional from
    // placeOutputs becomes an empty string, which then fails the path comparisons.
    OutputPlaceRequest request;
    request.name = platform::fileNamePart(sourcePath);
    request.besideFolder = platform::folderPart(sourcePath);
    return placeOutputs(request, subFolder, firstFreeName).value_or(std::string());
}

TEST(OutputFolderTest, WritableSourceFolderKeepsTheOutputBesideTheSource) {
    TempFolder folder;
    TempFolder home;
    // HOME points at a temporary folder, so any fallback into Documents lands there and can be
    // checked.
    ScopedHome scope(home.path());
    // With movie_001.mp3 taken, the probe has to pick a later name and remove it again.
    ASSERT_TRUE(testing::writeFile(folder.file("movie_001.mp3"), {1}));
    const std::string base = chooseOutputBase(folder.file("movie.swf"), kSwfOutputFolderName, firstFreeSwfName);
    EXPECT_EQ(base, folder.file("movie"));
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"movie_001.mp3"}) << "the probe file is removed again";
    EXPECT_FALSE(platform::directoryExists(home.file("Documents/SWF_MP3_Files")));
}

TEST(OutputFolderTest, SourceInAFolderNobodyCanWriteFallsBackToDocuments) {
    TempFolder home;
    ScopedHome scope(home.path());
    // Not even root may create files in /proc, so this holds however the tests are run.
    for (const auto& [sub, source] : {std::pair{kSwfOutputFolderName, "/proc/movie.swf"},
                                      std::pair{kFlvOutputFolderName, "/proc/clip.flv"}}) {
        // Both subfolder names are checked, since swf and flv sources fall back into different
        // folders under Documents.
        const std::string base = chooseOutputBase(source, sub, firstFreeSwfName);
        const std::string name = source == std::string("/proc/movie.swf") ? "movie" : "clip";
        EXPECT_EQ(base, home.file("Documents/" + std::string(sub) + "/" + name));
        EXPECT_TRUE(platform::directoryExists(home.file("Documents/" + std::string(sub))));
        // The folder is created by the fallback and must be empty afterwards, because the write
        // probe deletes its test file.
        for (const auto& entry : std::filesystem::directory_iterator(home.file("Documents/" + std::string(sub))))
            ADD_FAILURE() << "probe file left behind: " << entry.path();
    }
}

TEST(OutputFolderTest, ReadOnlySourceFolderFallsBackToDocuments) {
    // chmod cannot stop root from writing, so under root the read-only folder would still pass the
    // probe.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders; the /proc case covers the rule";
    TempFolder folder;
    TempFolder home;
    ScopedHome scope(home.path());
    ASSERT_EQ(::chmod(folder.path().c_str(), 0555), 0);
    const std::string base = chooseOutputBase(folder.file("movie.swf"), kSwfOutputFolderName, firstFreeSwfName);
    EXPECT_EQ(base, home.file("Documents/SWF_MP3_Files/movie"));
}

TEST(OutputFolderTest, NoWritableDocumentsFallsBackToTheProgramFolder) {
    // A home below /proc can neither exist nor be created, so Documents is unusable and only the
    // program's folder remains.
    ScopedHome scope("/proc/tovarel-no-such-home");
    const auto programFolder = platform::programFolder();
    ASSERT_TRUE(programFolder);
    const std::string outputFolder = *programFolder + "SWF_MP3_Files";
    // Recorded so the test removes the folder only if it created it; rmdir also leaves a nonempty
    // folder in place.
    const bool existedBefore = platform::directoryExists(outputFolder);

    const std::string base = chooseOutputBase("/proc/movie.swf", kSwfOutputFolderName, firstFreeSwfName);
    EXPECT_EQ(base, outputFolder + "/movie");
    EXPECT_TRUE(platform::directoryExists(outputFolder));
    if (!existedBefore)
        ::rmdir(outputFolder.c_str());
}

TEST(OutputFolderTest, ProbeSkipsNamesThatExist) {
    TempFolder folder;
    ASSERT_TRUE(testing::writeFile(folder.file("m_001.mp3"), {1}));
    ASSERT_TRUE(platform::createFolder(folder.file("m_002.mp3")));
    std::vector<std::string> probed;
    // m_001.mp3 is a file and m_002.mp3 a folder, so both count as taken and the callback yields
    // m_003.mp3.
    const bool writable = canCreateOutputAt(folder.file("m"), [&](const std::string& base) {
        probed.push_back(firstFreeSwfName(base));
        return probed.back();
    });
    EXPECT_TRUE(writable);
    // The callback runs once, and the unchanged listing shows the probe file at m_003.mp3 was
    // removed.
    EXPECT_EQ(probed, std::vector<std::string>{folder.file("m_003.mp3")});
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"m_001.mp3", "m_002.mp3"}));
}

} // namespace
} // namespace tovarel
