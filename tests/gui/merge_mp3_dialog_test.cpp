// The Merge MP3 window over files converted by the real main window: adding, moving, removing,
// the checks before a merge, the merged bytes, and failures that keep the user's files.
#include "platform/write_failure_seam.h"
#include "tests/gui/main_window_fixture.h"
#include "tests/gui/screenshot.h"
#include "tests/support/sample_movies.h"
#include "tools/merge_mp3_dialog.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <unistd.h>

namespace tovarel {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// Fixture on top of the main-window fixture: every test starts from sources the real window has
// converted, so the dialog lists MP3 files that exist in `folder`; the helpers below drive the
// dialog's two panes and build the expected merge output.
class MergeMp3DialogTest : public MainWindowTest {
protected:
    // Three converted sources: two MP3 movies (22050 Hz mono) and an FLV clip (44100 Hz stereo),
    // one movie converted to WAV, and one file never converted.
    void SetUp() override {
        // This order fixes the source rows the tests use by number: 0 a.swf, 1 b.swf, 2 clip.flv,
        // 3 wav.swf, 4 never.swf; the dialog later shows 2 and 3 sounds for the first two movies.
        addFiles({put("a.swf", mp3Movie(2)), put("b.swf", mp3Movie(3)), put("clip.flv", readFile(testDataPath("flv/mp3-stereo-44100.flv"))),
                  put("wav.swf", pcmMovie(0.2)), put("never.swf", pcmMovie(0.2))});
        // Only these three become MP3; the dialog later lists them as a_001.mp3 and a_002.mp3,
        // b_001.mp3 to b_003.mp3, and clip.mp3, all in the same folder.
        for (const char* name : {"a.swf", "b.swf", "clip.flv"}) {
            // The convert commands act on the window's selection, so each source is selected
            // before its command runs.
            selectSource(name);
            window->runCommand(CommandId::ConvertSelectedToMp3);
        }
        // wav.swf ends up with a written WAV only, which the dialog must refuse to add, while
        // never.swf keeps no written file at all.
        selectSource("wav.swf");
        window->runCommand(CommandId::ConvertSelectedToWav);
        // Empties the launcher's `shown` record after the conversions, so each test starts with
        // nothing recorded there.
        launcher->shown.clear();
    }

    // Builds a dialog over non-owning pointers taken from the window's list, in the window's row
    // order; the window keeps the files, and the help callback only counts its calls.
    std::unique_ptr<MergeMp3Dialog> openDialog() {
        std::vector<const SourceFile*> sources;
        for (const auto& file : window->sourceFiles())
            sources.push_back(file.get());
        return std::make_unique<MergeMp3Dialog>(window.get(), dialogs, std::move(sources), [this] { ++helpOpened; });
    }
    // Clears first so the selection is exactly the given rows; the order of the numbers does not
    // matter, because the dialog walks the pane top down.
    void selectSources(MergeMp3Dialog& dialog, std::initializer_list<int> rows) {
        dialog.sourcePane()->clearSelection();
        for (int row : rows)
            dialog.sourcePane()->topLevelItem(row)->setSelected(true);
    }
    // Same for the MP3 list; rows index the list as it is shown at the moment of the call.
    void selectRows(MergeMp3Dialog& dialog, std::initializer_list<int> rows) {
        dialog.mp3List()->clearSelection();
        for (int row : rows)
            dialog.mp3List()->topLevelItem(row)->setSelected(true);
    }
    // Reads the real button's state, so a check sees what the user could click, not what a command
    // would accept.
    bool enabled(MergeMp3Dialog& dialog, MergeButton id) { return dialog.button(id)->isEnabled(); }
    // Expected merge output: the named files' bytes in the given order, with nothing between or
    // around them; {"b_003.mp3", "a_001.mp3"} gives all of b_003.mp3 followed by all of a_001.mp3.
    Bytes joined(const std::vector<std::string>& names) const {
        Bytes bytes;
        for (const std::string& name : names) {
            const Bytes part = readFile(folder.file(name));
            bytes.insert(bytes.end(), part.begin(), part.end());
        }
        return bytes;
    }

    // Number of times the dialog's Help callback ran.
    int helpOpened = 0;
};

// A new dialog lists every source, including one with no sound, and enables only the buttons that
// need neither a selection nor an MP3 row.
TEST_F(MergeMp3DialogTest, OpensWithTheSourcesAndOnlyWhatCanBeDone) {
    auto dialog = openDialog();
    EXPECT_EQ(column(dialog->sourcePane(), 1), (QStringList{"a.swf", "b.swf", "clip.flv", "wav.swf", "never.swf"}));
    EXPECT_EQ(column(dialog->sourcePane(), 2), (QStringList{"2 Sound(s)", "3 Sound(s)", "1 Sound(s)", "1 Sound(s)", "0 Sound(s)"}));
    // Streaming the id as an int names the offending button when one of these is enabled.
    for (MergeButton id : {MergeButton::Merge, MergeButton::RemoveAll, MergeButton::PlayMp3, MergeButton::Remove, MergeButton::Up,
                           MergeButton::Down, MergeButton::AddMp3, MergeButton::PlaySource})
        EXPECT_FALSE(enabled(*dialog, id)) << static_cast<int>(id);
    EXPECT_TRUE(enabled(*dialog, MergeButton::AddAllMp3));
    EXPECT_TRUE(enabled(*dialog, MergeButton::Close));
    EXPECT_EQ(dialog->windowTitle(), "Merge MP3");

    // One selected source is enough for adding its files or playing it.
    selectSources(*dialog, {1});
    EXPECT_TRUE(enabled(*dialog, MergeButton::AddMp3));
    EXPECT_TRUE(enabled(*dialog, MergeButton::PlaySource));

    // A dialog without sources has nothing to add from, so even Add All starts disabled.
    MergeMp3Dialog empty(window.get(), dialogs, {}, [] {});
    EXPECT_FALSE(empty.button(MergeButton::AddAllMp3)->isEnabled());
}

TEST_F(MergeMp3DialogTest, AddingTakesWrittenMp3FilesOnly) {
    auto dialog = openDialog();
    // Row 3 has only a WAV and row 4 nothing written, so the add finds no MP3, says so once and
    // leaves the list empty.
    selectSources(*dialog, {3, 4}); // WAV only, never converted
    dialog->addMp3(false);
    EXPECT_EQ(dialogs.messages, QStringList{"information: There are no MP3 files to add."});
    EXPECT_EQ(dialog->mp3List()->rowCount(), 0);

    // The rows are given bottom first, yet a's files come before clip.mp3, because the selected
    // sources are visited in pane order.
    selectSources(*dialog, {2, 0}); // visited top down
    dialog->addMp3(false);
    EXPECT_EQ(column(dialog->mp3List(), 1), (QStringList{"a_001.mp3", "a_002.mp3", "clip.mp3"}));
    // Column 0 numbers the rows from 1, not from 0.
    EXPECT_EQ(column(dialog->mp3List(), 0), (QStringList{"1", "2", "3"}));
    // Rates show in kHz with one decimal: 22050 Hz rounds to 22.1 and 44100 Hz to 44.1.
    EXPECT_EQ(column(dialog->mp3List(), 3), (QStringList{"22.1 kHz", "22.1 kHz", "44.1 kHz"}));
    EXPECT_EQ(column(dialog->mp3List(), 4), (QStringList{"Mono", "Mono", "Stereo"}));
    EXPECT_EQ(column(dialog->mp3List(), 2)[0], "00:00:01") << "under a second shows one second";
    // Merge needs two or more rows; three are listed now.
    EXPECT_TRUE(enabled(*dialog, MergeButton::Merge));

    // Adding everything takes the 2 + 3 + 1 MP3 files of the three converted sources even though
    // some are listed already, and the numbers go on from 4 to 9.
    dialog->addMp3(true);
    EXPECT_EQ(dialog->mp3List()->rowCount(), 3 + 6) << "adding a source again lists its files again";
    EXPECT_EQ(column(dialog->mp3List(), 0).back(), "9");
}

// With a single row Merge is disabled, and calling merge() directly still ends without any message
// or save prompt, so the dialog checks the row count itself.
TEST_F(MergeMp3DialogTest, OneRowCannotBeMerged) {
    auto dialog = openDialog();
    selectSources(*dialog, {2});
    dialog->addMp3(false);
    EXPECT_FALSE(enabled(*dialog, MergeButton::Merge));
    dialog->merge();
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_TRUE(dialogs.proposedNames.isEmpty()) << "no prompt";
}

TEST_F(MergeMp3DialogTest, MovingAndRemovingRows) {
    auto dialog = openDialog();
    selectSources(*dialog, {1, 0});
    // Sources 1 and 0 are added in pane order, so a's files come first.
    dialog->addMp3(false); // a_001, a_002, b_001, b_002, b_003
    // Rows 2 and 3 (b_001, b_002) rise as one block, trading places with a_002 above them.
    selectRows(*dialog, {2, 3});
    dialog->moveUp();
    EXPECT_EQ(column(dialog->mp3List(), 1), (QStringList{"a_001.mp3", "b_001.mp3", "b_002.mp3", "a_002.mp3", "b_003.mp3"}));
    // The selection travels with the moved rows, from 2 and 3 to 1 and 2.
    EXPECT_EQ(dialog->mp3List()->selectedRows(), (QList<int>{1, 2})) << "the block stays selected";
    // Numbers are rewritten after the move, so column 0 still counts 1 to 5 top down.
    EXPECT_EQ(column(dialog->mp3List(), 0), (QStringList{"1", "2", "3", "4", "5"}));
    // The first call lifts the block to rows 0 and 1; the second finds row 0 in the selection and
    // moves nothing, not even part of the block.
    dialog->moveUp();
    dialog->moveUp(); // row 0 is selected now: nothing moves
    EXPECT_EQ(column(dialog->mp3List(), 1), (QStringList{"b_001.mp3", "b_002.mp3", "a_001.mp3", "a_002.mp3", "b_003.mp3"}));
    EXPECT_TRUE(enabled(*dialog, MergeButton::Up)) << "the button stays enabled; the command does nothing";

    // Rows 1 and 3 are two separate blocks and each sinks one row: a_001 trades with b_002 and
    // a_002 with b_003.
    selectRows(*dialog, {1, 3});
    dialog->moveDown();
    EXPECT_EQ(column(dialog->mp3List(), 1), (QStringList{"b_001.mp3", "a_001.mp3", "b_002.mp3", "b_003.mp3", "a_002.mp3"}));
    EXPECT_EQ(dialog->mp3List()->selectedRows(), (QList<int>{2, 4}));
    // Row 4 is the last row and is selected, so the whole move is refused and row 2 stays put as
    // well.
    dialog->moveDown(); // the last row is selected
    EXPECT_EQ(column(dialog->mp3List(), 1).back(), "a_002.mp3");

    // Rows 2 and 4 are still selected, so those two go and the rest are renumbered 1 to 3.
    dialog->removeSelected();
    EXPECT_EQ(column(dialog->mp3List(), 1), (QStringList{"b_001.mp3", "a_001.mp3", "b_003.mp3"}));
    EXPECT_EQ(column(dialog->mp3List(), 0), (QStringList{"1", "2", "3"}));
    EXPECT_TRUE(enabled(*dialog, MergeButton::Merge));
    // After a removal nothing is selected, so Remove turns off while Merge stays on with three
    // rows.
    EXPECT_FALSE(enabled(*dialog, MergeButton::Remove)) << "nothing is selected any more";
    selectRows(*dialog, {0, 1});
    dialog->removeSelected();
    // One row left, so Merge turns off.
    EXPECT_FALSE(enabled(*dialog, MergeButton::Merge));
    dialog->removeAll();
    EXPECT_EQ(dialog->mp3List()->rowCount(), 0);
    EXPECT_FALSE(enabled(*dialog, MergeButton::RemoveAll));
    EXPECT_TRUE(fs::exists(folder.file("b_001.mp3"))) << "removing a row touches no file";
}

TEST_F(MergeMp3DialogTest, MergingJoinsTheFilesInTheShownOrder) {
    auto dialog = openDialog();
    selectSources(*dialog, {0, 1});
    dialog->addMp3(false);
    // Sorting by column 1 descending puts b_003.mp3 first and a_001.mp3 last; the merge must
    // follow this shown order, not the order of adding.
    dialog->mp3List()->sortRows(1, false); // by "MP3 File", descending
    EXPECT_EQ(column(dialog->mp3List(), 0), (QStringList{"1", "2", "3", "4", "5"})) << "renumbered after the sort";
    const QString target = QString::fromStdString(folder.file("soundtrack.mp3"));
    // The fake prompt answers the save question with `target`, and `acceptOffers` makes it accept
    // the play offer at the end.
    dialogs.savedNames.push_back(target);
    dialogs.acceptOffers = true;
    dialog->merge();

    // The save prompt proposes the path of the file in the first shown row.
    EXPECT_EQ(dialogs.proposedNames, QStringList{QString::fromStdString(folder.file("b_003.mp3"))}) << "the first row's file";
    EXPECT_EQ(readFile(target.toStdString()), joined({"b_003.mp3", "b_002.mp3", "b_001.mp3", "a_002.mp3", "a_001.mp3"}));
    // All five files are 22050 Hz mono, so no parameter question comes first; the only message is
    // the success offer, which names the target by its file name.
    EXPECT_EQ(dialogs.messages, QStringList{"offer: Successfully merged 5 MP3 files into 'soundtrack.mp3'.\n\nDo you want to play 'soundtrack.mp3'?"})
        << "same parameters: no question";
    // Accepting the offer opens the merged file through the launcher as a local file URL.
    EXPECT_EQ(launcher->opened, QStringList{QUrl::fromLocalFile(target).toString()});
    // The merged file is written next to the sources, but the list keeps just its five rows.
    EXPECT_EQ(dialog->mp3List()->rowCount(), 5) << "the merged file is not listed";

    // An existing file the prompt agreed to replace is replaced.
    ASSERT_TRUE(writeFile(target.toStdString(), {1, 2, 3}));
    // The target now holds three other bytes; answering the save prompt with its name stands for
    // agreeing to replace it, and its whole content is replaced.
    dialogs.savedNames.push_back(target);
    dialogs.acceptOffers = false;
    dialog->merge();
    EXPECT_EQ(readFile(target.toStdString()), joined({"b_003.mp3", "b_002.mp3", "b_001.mp3", "a_002.mp3", "a_001.mp3"}));
    // Declining the offer opens nothing more, so the launcher still holds only the first merge.
    EXPECT_EQ(launcher->opened.size(), 1) << "not played when the offer is declined";
}

TEST_F(MergeMp3DialogTest, DifferentParametersAskOnce) {
    auto dialog = openDialog();
    // In pane order this adds a (22050 mono), b (22050 mono) and clip (44100 stereo); adding twice
    // gives twelve rows with the mismatch many times over, yet one question is asked.
    selectSources(*dialog, {0, 2, 1}); // 22050 mono, 44100 stereo, 22050 mono
    dialog->addMp3(false);
    dialog->addMp3(false);
    // The fake presses Help once and then answers No.
    dialogs.answerYes = false;
    dialogs.pressHelp = true;
    dialog->merge();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages.front().startsWith("question with help: Some of the MP3 files you are going to merge have different encoding"));
    EXPECT_TRUE(dialogs.messages.front().endsWith("Do you want to ignore this message and continue?"));
    EXPECT_EQ(helpOpened, 1) << "the Help button opens the program's help";
    // No ends the merge before the save prompt.
    EXPECT_TRUE(dialogs.proposedNames.isEmpty()) << "No stops before the prompt";

    // Yes goes on to the save prompt and the write despite the mismatch.
    dialogs.answerYes = true;
    dialogs.savedNames.push_back(QString::fromStdString(folder.file("mixed.mp3")));
    dialog->merge();
    EXPECT_TRUE(fs::exists(folder.file("mixed.mp3")));
}

TEST_F(MergeMp3DialogTest, ChecksBeforeWriting) {
    auto dialog = openDialog();
    selectSources(*dialog, {1});
    dialog->addMp3(false);

    // A file of the list as the target, by its name or through a link.
    ASSERT_EQ(::symlink(folder.file("b_002.mp3").c_str(), folder.file("link.mp3").c_str()), 0);
    // Kept to show that the refused targets leave the listed file as it was.
    const Bytes second = readFile(folder.file("b_002.mp3"));
    // Both a listed name and a link to b_002.mp3 are refused, so the check compares the files
    // behind the names; the warning repeats the name the user chose.
    for (const char* name : {"b_001.mp3", "link.mp3"}) {
        dialogs.messages.clear();
        dialogs.savedNames.push_back(QString::fromStdString(folder.file(name)));
        dialog->merge();
        EXPECT_EQ(dialogs.messages, QStringList{QString("warning: Invalid file name. '%1' is already in the MP3 list.").arg(name)});
    }
    EXPECT_EQ(readFile(folder.file("b_002.mp3")), second);

    // A listed file that vanished is named before anything is written.
    fs::remove(folder.file("b_002.mp3"));
    dialogs.messages.clear();
    dialogs.proposedNames.clear();
    // The missing file is reported by its full path, and the save prompt is never shown.
    dialog->merge();
    EXPECT_EQ(dialogs.messages, QStringList{QString::fromStdString("warning: File '" + folder.file("b_002.mp3") + "' doesn't exist.")});
    EXPECT_TRUE(dialogs.proposedNames.isEmpty());
}

TEST_F(MergeMp3DialogTest, AFullDiskKeepsTheReplacedFileAndLeavesNoPart) {
    auto dialog = openDialog();
    selectSources(*dialog, {1});
    dialog->addMp3(false);
    const std::string target = folder.file("keep.mp3");
    // An existing target the merge would replace.
    ASSERT_TRUE(writeFile(target, {4, 5, 6}));
    // Snapshot of the folder, to show afterwards that no new or partial file is left behind.
    const auto before = folder.entries();
    dialogs.savedNames.push_back(QString::fromStdString(target));
    // Arms the write-failure hook so the merge's writing fails, as the expected warning shows, and
    // disarms it right after so later writes work again.
    platform::failWritesAfter(100);
    dialog->merge();
    platform::stopFailingWrites();
    EXPECT_EQ(dialogs.messages,
              QStringList{"warning: Failed to merge the MP3 files into a single one. The disk may be full, or some MP3 files may no longer exist."});
    // The old content survives the failed merge.
    EXPECT_EQ(readFile(target), (Bytes{4, 5, 6}));
    EXPECT_EQ(folder.entries(), before);
}

TEST_F(MergeMp3DialogTest, PlayingUsesTheFirstSelectedRow) {
    auto dialog = openDialog();
    selectSources(*dialog, {1});
    dialog->addMp3(false);
    // No MP3 row is selected, so nothing is played.
    dialog->playMp3(); // nothing selected in the MP3 list
    EXPECT_TRUE(launcher->opened.isEmpty());
    // With rows 1 and 2 selected only row 1, b_002.mp3, is played.
    selectRows(*dialog, {1, 2});
    dialog->playMp3();
    // Given as 2 then 1, but the first selected source in pane order, row 1 (b.swf), is the one
    // played.
    selectSources(*dialog, {2, 1});
    dialog->playSource();
    EXPECT_EQ(launcher->opened, (QStringList{QUrl::fromLocalFile(QString::fromStdString(folder.file("b_002.mp3"))).toString(),
                                             QUrl::fromLocalFile(QString::fromStdString(folder.file("b.swf"))).toString()}));
}

TEST_F(MergeMp3DialogTest, TheMainWindowOpensItOverItsFiles) {
    // Stays -1 unless the timer finds the dialog.
    int sources = -1;
    // The command opens the dialog modally, so the checks run from a zero-delay timer that fires
    // inside the dialog's own event loop; clicking Close at the end ends that loop and lets
    // runCommand return.
    QTimer::singleShot(0, [&] {
        // The dialog is created as a child of the window, which is how it is found here.
        auto* dialog = window->findChild<MergeMp3Dialog*>();
        if (!dialog)
            return; // the expectation below fails; nothing modal is left open
        sources = dialog->sourcePane()->rowCount();
        selectSources(*dialog, {0, 1});
        dialog->addMp3(false);
        // Shown before the screenshot so the picture has a laid-out window.
        dialog->show();
        saveScreenshot(*dialog, "merge-mp3-window");
        dialog->button(MergeButton::Close)->click();
    });
    window->runCommand(CommandId::MergeMp3);
    // All five sources of the window reached the dialog.
    EXPECT_EQ(sources, 5);
}

} // namespace
} // namespace tovarel
