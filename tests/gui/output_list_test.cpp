// The output list of the real main window: refresh on selection, Delete of several rows, Save As,
// Play and Browse Folder.
#include "tests/gui/main_window_fixture.h"
#include "tests/support/sample_movies.h"

#include <QUrl>
#include <filesystem>
#include <unistd.h>

namespace tovarel {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// Exercises the output list of the real main window. SetUp converts a five-sound MP3 movie and a
// one-sound PCM movie to MP3, then selects the five-sound source. output maps a 1-based sound
// number to its file, selectOutputs replaces the selection with 0-based rows, and five returns the
// first source record so tests can compare its sounds with the rows. The tests drive commands
// through runCommand and read the results from the fake dialogs and launcher and from the files on
// disk.
class OutputListTest : public MainWindowTest {
protected:
    // Adds and converts a movie of five MP3 sounds and one of one PCM sound; the five are shown.
    void SetUp() override {
        addFiles({put("five.swf", mp3Movie(5)), put("one.swf", pcmMovie(0.2))});
        window->runCommand(CommandId::ConvertAllToMp3);
        selectSource("five.swf");
        ASSERT_EQ(window->outputList()->rowCount(), 5);
        // The batch's folder hand-off is cleared so the Play and Browse test sees only its own
        // calls.
        launcher->shown.clear();
    }
    // Only right for numbers 1 to 9: 3 gives five_003.mp3, while 10 would give five_0010.mp3.
    std::string output(int number) const { return folder.file("five_00" + std::to_string(number) + ".mp3"); }
    // Rows are 0-based, so selectOutputs({1, 2, 4}) marks sounds 2, 3 and 5.
    void selectOutputs(std::initializer_list<int> rows) {
        window->outputList()->clearSelection();
        for (int row : rows)
            window->outputList()->topLevelItem(row)->setSelected(true);
    }
    // Index 0 because five.swf was added first.
    const SourceFile& five() const { return *window->sourceFiles()[0]; }
};

TEST_F(OutputListTest, SelectingASourceReplacesTheListAndSelectingNothingKeepsIt) {
    selectSource("one.swf");
    EXPECT_EQ(outputColumn(1), QStringList{"one.mp3"});
    // With no source selected, the list keeps showing one.swf's sound instead of emptying.
    window->sourceList()->clearSelection();
    EXPECT_EQ(outputColumn(1), QStringList{"one.mp3"});
    selectSource("five.swf");
    // Column 0 holds the 1-based row numbers.
    EXPECT_EQ(outputColumn(0), (QStringList{"1", "2", "3", "4", "5"}));
}

TEST_F(OutputListTest, DeleteRemovesTheSelectedFilesRowsAndRecords) {
    selectOutputs({1, 2, 4});
    // The fake dialog first answers No, so the question is asked but nothing is deleted.
    dialogs.answerYes = false;
    window->runCommand(CommandId::DeleteOutput);
    EXPECT_EQ(dialogs.messages, QStringList{"question: Are you sure you want to delete the selected file(s)?"});
    EXPECT_EQ(window->outputList()->rowCount(), 5) << "answered No: nothing changes";
    EXPECT_TRUE(fs::exists(output(2)));

    dialogs.answerYes = true;
    window->runCommand(CommandId::DeleteOutput);
    // Rows 1, 2 and 4 were five_002, five_003 and five_005, so sounds 1 and 4 remain.
    EXPECT_EQ(outputColumn(1), (QStringList{"five_001.mp3", "five_004.mp3"}));
    EXPECT_EQ(outputColumn(0), (QStringList{"1", "2"})) << "renumbered from the first deleted row";
    for (int number : {2, 3, 5})
        EXPECT_FALSE(fs::exists(output(number))) << number;
    EXPECT_TRUE(fs::exists(output(1)));
    EXPECT_TRUE(fs::exists(output(4)));
    // The records of the source shrink too, keeping the order of the surviving rows.
    ASSERT_EQ(five().sounds.size(), 2u);
    EXPECT_EQ(five().sounds[0].path, output(1));
    EXPECT_EQ(five().sounds[1].path, output(4));
    // Every row still points at its own record.
    for (int row = 0; row < 2; ++row) {
        const SoundElement* sound = window->outputList()->record<SoundElement>(row);
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(QString::fromStdString(sound->path), window->outputList()->cellText(row, OutputColumn::Path));
    }

    // The list reflects the records when shown again.
    selectSource("one.swf");
    selectSource("five.swf");
    EXPECT_EQ(outputColumn(1), (QStringList{"five_001.mp3", "five_004.mp3"}));

    // A sorted list deletes the rows selected, whatever their order.
    window->outputList()->sortRows(1, false);
    EXPECT_EQ(outputColumn(1), (QStringList{"five_004.mp3", "five_001.mp3"}));
    EXPECT_EQ(outputColumn(0), (QStringList{"1", "2"})) << "the sorted list is renumbered";
    selectOutputs({0});
    window->runCommand(CommandId::DeleteOutput);
    EXPECT_EQ(outputColumn(1), QStringList{"five_001.mp3"});
    EXPECT_FALSE(fs::exists(output(4)));

    // Nothing selected: no question.
    dialogs.messages.clear();
    window->outputList()->clearSelection();
    window->runCommand(CommandId::DeleteOutput);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(OutputListTest, SaveAsCopiesUnderANewNameOnly) {
    selectOutputs({1, 3});
    // Kept to show that no SaveAs below overwrites the selected file.
    const Bytes original = readFile(output(2));
    const QString copy = QString::fromStdString(folder.file("copy.mp3"));
    const QString capitals = QString::fromStdString(folder.file("FIVE_002.MP3"));
    // The fake save dialog returns one name per SaveAs, in order: cancel, the file itself, its
    // name in capitals, a new name, a path in a missing folder, the new name again once it exists,
    // and finally a symlink to the file.
    dialogs.savedNames = {std::nullopt,
                          QString::fromStdString(output(2)),
                          capitals,
                          copy,
                          QString::fromStdString(folder.file("no/such/folder.mp3")),
                          copy};
    // The link points at five_002.mp3, so it names the selected file under another path.
    ASSERT_EQ(::symlink(output(2).c_str(), folder.file("link.mp3").c_str()), 0);
    dialogs.savedNames.push_back(QString::fromStdString(folder.file("link.mp3")));

    window->runCommand(CommandId::SaveAs); // cancelled
    EXPECT_TRUE(dialogs.messages.isEmpty());
    // Rows 1 and 3 are selected and row 1 comes first, so the proposed name is five_002.mp3.
    EXPECT_EQ(dialogs.proposedNames.front(), QString::fromStdString(output(2))) << "the first selected row's file";

    window->runCommand(CommandId::SaveAs); // the file itself
    EXPECT_EQ(dialogs.messages, QStringList{"warning: You should choose a different file name."});
    EXPECT_EQ(readFile(output(2)), original);

    dialogs.messages.clear();
    window->runCommand(CommandId::SaveAs); // in capitals: another file on Linux
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(readFile(capitals.toStdString()), original);

    window->runCommand(CommandId::SaveAs);
    EXPECT_EQ(readFile(copy.toStdString()), original);

    dialogs.messages.clear();
    window->runCommand(CommandId::SaveAs);
    // The folder does not exist, so the copy fails and a warning is shown.
    EXPECT_EQ(dialogs.messages, QStringList{"warning: Failed to copy file."});

    // The existing copy is overwritten with three bytes so the next SaveAs proves it replaces the
    // file rather than skipping it.
    ASSERT_TRUE(writeFile(copy.toStdString(), {1, 2, 3}));
    dialogs.messages.clear();
    window->runCommand(CommandId::SaveAs); // replacing: the prompt has asked
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(readFile(copy.toStdString()), original);

    // The link resolves to the selected file, so it is refused like the plain name.
    window->runCommand(CommandId::SaveAs); // a link to the file itself
    EXPECT_EQ(dialogs.messages, QStringList{"warning: You should choose a different file name."});
    EXPECT_EQ(readFile(output(2)), original);
    EXPECT_EQ(window->outputList()->rowCount(), 5) << "the copy is not listed";
}

TEST_F(OutputListTest, PlayAndBrowseUseTheFirstSelectedRow) {
    window->runCommand(CommandId::PlayOutput);
    window->runCommand(CommandId::BrowseOutputFolder);
    EXPECT_TRUE(launcher->opened.isEmpty() && launcher->shown.isEmpty()) << "nothing without a selection";
    selectOutputs({2, 4});
    window->runCommand(CommandId::PlayOutput);
    window->runCommand(CommandId::BrowseOutputFolder);
    // Of rows 2 and 4, row 2 comes first and holds five_003, so both hand-offs receive only its
    // file URL.
    const QString url = QUrl::fromLocalFile(QString::fromStdString(output(3))).toString();
    EXPECT_EQ(launcher->opened, QStringList{url});
    EXPECT_EQ(launcher->shown, QStringList{url});
}

} // namespace
} // namespace tovarel
