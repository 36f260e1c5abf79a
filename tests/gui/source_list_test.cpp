// The source list of the real main window: adding by prompt, folder and drop, duplicates, the
// failure summary, Cancel, removing and renumbering, and the hand-offs to the desktop.
#include "app/add_progress_window.h"
#include "tests/gui/main_window_fixture.h"
#include "tests/support/flv_audio_tags.h"
#include "tests/support/sample_movies.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <filesystem>
#include <unistd.h>

namespace tovarel {
namespace {

using namespace testing;

class SourceListTest : public MainWindowTest {
protected:
    // A real FLV clip from the test data, with 22,050 Hz mono audio.
    Bytes flvClip() const { return readFile(testDataPath("flv/mp3-mono-22050.flv")); }
};

TEST_F(SourceListTest, AddedFilesShowTheirPropertiesOncePerFile) {
    // 6400 × 4800 shows as 320 x 240, at 20 per pixel. 0x1E00 is 30 in 8.8 fixed point, and 300
    // frames at 30 Hz last 00:10. The 8 shows in the fourth column.
    const std::string swf = put("Movie.SWF", silentMovie({.xMax = 6400, .yMax = 4800, .frameRate = 0x1E00, .frameCount = 300}, 8));
    // "sub" must exist for "sub/../Movie.SWF" to name the movie.
    std::filesystem::create_directory(folder.file("sub"));
    const std::string flv = put("clip.flv", flvClip());
    ASSERT_EQ(::symlink(swf.c_str(), folder.file("link.swf").c_str()), 0);

    // Movie.SWF is given four times: directly, repeated, through the link, and through the ".."
    // path.
    addFiles({swf, flv, swf, folder.file("link.swf"), folder.file("sub/../Movie.SWF")});

    EXPECT_TRUE(dialogs.messages.isEmpty()) << "duplicates are no failures: " << dialogs.messages.join("|").toStdString();
    ASSERT_EQ(window->sourceList()->rowCount(), 2) << "the same file by other names is listed once";
    // The nine columns in order: number, name, an empty column, and the movie's properties, ending
    // with the full path. The FLV row leaves the size, length, rate and frame columns empty.
    const QStringList swfRow = {"1", "Movie.SWF", "", "8", "320 x 240", "00:10", "30 Hz", "300", QString::fromStdString(swf)};
    const QStringList flvRow = {"2", "clip.flv", "", "1", "", "", "", "", QString::fromStdString(flv)};
    for (int column = 0; column < 9; ++column) {
        EXPECT_EQ(window->sourceList()->cellText(0, column), swfRow[column]) << "SWF column " << column;
        EXPECT_EQ(window->sourceList()->cellText(1, column), flvRow[column]) << "FLV column " << column;
    }
    ASSERT_EQ(window->sourceFiles().size(), 2u);
    EXPECT_EQ(window->sourceFiles()[0]->kind, SourceKind::Swf);
    EXPECT_EQ(window->sourceFiles()[1]->kind, SourceKind::Flv);
    // No row is selected, so commands that need a selection still report that one is missing.
    EXPECT_EQ(window->sourceList()->selectedRow(), -1) << "new rows are not selected";
}

TEST_F(SourceListTest, SlowMoviesAndFailuresAreReportedTogether) {
    // 0x0080 is 0.5 frames a second in 8.8 fixed point.
    const std::string slowPath = put("slow.swf", silentMovie({.frameRate = 0x0080, .frameCount = 10})); // half a frame a second
    const std::string garbage = put("garbage.swf", Bytes(40, 'x'));
    const std::string text = put("notes.txt", Bytes{'h', 'i'});
    // Both of these files hold a valid movie yet appear among the failures, so a file with no
    // extension or a ".bak" extension is refused.
    const std::string noDot = put("movie", pcmMovie(0.1));
    const std::string backup = put("movie.swf.bak", pcmMovie(0.1));

    addFiles({garbage, slowPath, text, folder.file("missing.flv"), noDot, backup});

    ASSERT_EQ(window->sourceList()->rowCount(), 1);
    // The rate column shows the rate cut to a whole number: 0.5 becomes 0.
    EXPECT_EQ(window->sourceList()->cellText(0, SourceColumn::Length), "--:--") << "a frame rate below 1 is not divided by";
    EXPECT_EQ(window->sourceList()->cellText(0, SourceColumn::Rate), "0 Hz");
    // Failures are listed in the order given, each followed by a newline. The slow movie loads, so
    // it is not among them.
    const QString expected = QString::fromStdString("warning: Failed to load the following files.\n\n" + garbage + "\n" + text +
                                                    "\n" + folder.file("missing.flv") + "\n" + noDot + "\n" + backup + "\n");
    EXPECT_EQ(dialogs.messages, QStringList{expected});
    EXPECT_TRUE(window->isEnabled()) << "the window takes input again";
}

TEST_F(SourceListTest, CancelKeepsTheRowsAddedAndReportsTheFailuresMetSoFar) {
    std::vector<std::string> paths = {put("1.swf", pcmMovie(0.1)), put("bad.swf", Bytes(30, 0)), put("2.swf", pcmMovie(0.1)),
                                      put("3.swf", pcmMovie(0.1)), put("4.swf", pcmMovie(0.1))};
    // Cancel is pressed while the second good file is being added.
    QObject::connect(window->sourceList()->model(), &QAbstractItemModel::rowsInserted, window.get(), [this] {
        if (window->sourceList()->rowCount() == 2)
            window->findChild<AddProgressWindow*>()->cancelButton()->click();
    });
    addFiles(paths);

    EXPECT_EQ(sourceColumn(1), (QStringList{"1.swf", "2.swf"}));
    // bad.swf was met before Cancel, so it is still reported.
    EXPECT_EQ(dialogs.messages, QStringList{QString::fromStdString("warning: Failed to load the following files.\n\n" + paths[1] + "\n")});
    EXPECT_TRUE(window->isEnabled());
}

TEST_F(SourceListTest, AddFolderSearchesTheTreeAndRemembersTheFolder) {
    put("tree/b.swf", pcmMovie(0.1));
    put("tree/A.FLV", flvClip());
    put("tree/a.swf", pcmMovie(0.1));
    put("tree/readme.txt", Bytes{'x'});
    put("tree/sub/c.swf", pcmMovie(0.1));
    put("tree/sub/deeper/d.flv", flvClip());
    const std::string outside = put("outside/e.swf", pcmMovie(0.1));
    // A link inside the tree to a movie outside it.
    ASSERT_EQ(::symlink(outside.c_str(), folder.file("tree/sub/link-to-e.swf").c_str()), 0);
    // A link back to the temporary folder, which contains the tree itself, so the search meets a
    // cycle and must still end.
    ASSERT_EQ(::symlink(folder.path().c_str(), folder.file("tree/sub/loop").c_str()), 0);

    const QString tree = QString::fromStdString(folder.file("tree/"));
    // The queued answer to the folder prompt.
    dialogs.folders.push_back(tree);
    window->runCommand(CommandId::AddFolder);

    // The loop link adds no row, and the file behind the outside link is listed once.
    EXPECT_EQ(sourceColumn(1), (QStringList{"a.swf", "b.swf", "A.FLV", "c.swf", "e.swf", "d.flv"}))
        << "a folder's own files first, SWF before FLV, then linked files, then sub-folders";
    EXPECT_EQ(sourceColumn(8)[4], QString::fromStdString(outside)) << "a link adds what it names";
    EXPECT_EQ(window->rememberedFolder(), tree);
    EXPECT_EQ(settings.folder(), tree);

    // The next Add Folder starts there; cancelling it changes nothing.
    window->runCommand(CommandId::AddFolder);
    EXPECT_EQ(dialogs.initialFolders.back(), tree);
    EXPECT_EQ(window->sourceList()->rowCount(), 6);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(SourceListTest, DropsFollowLinkChainsAndSkipWhatIsNoMovie) {
    const std::string movie = put("drop/m.swf", pcmMovie(0.1));
    put("drop/folder/f.swf", pcmMovie(0.1));
    put("drop/note.txt", Bytes{'x'});
    ASSERT_EQ(::symlink(movie.c_str(), folder.file("drop/first-link").c_str()), 0);
    // Relative link targets are resolved in the drop folder: second-link leads to first-link,
    // which leads to m.swf.
    ASSERT_EQ(::symlink("first-link", folder.file("drop/second-link").c_str()), 0);
    // loop-a and loop-b point at each other and resolve to nothing, so they must be skipped
    // without hanging.
    ASSERT_EQ(::symlink("loop-b", folder.file("drop/loop-a").c_str()), 0);
    ASSERT_EQ(::symlink("loop-a", folder.file("drop/loop-b").c_str()), 0);
    // A link to a folder adds the movies inside it, here f.swf.
    ASSERT_EQ(::symlink(folder.file("drop/folder").c_str(), folder.file("drop/folder-link").c_str()), 0);

    window->addDropped({QString::fromStdString(folder.file("drop/second-link")), QString::fromStdString(folder.file("drop/note.txt")),
                        QString::fromStdString(folder.file("drop/loop-a")), QString::fromStdString(folder.file("drop/folder-link")),
                        QString::fromStdString(movie)});

    EXPECT_EQ(sourceColumn(1), (QStringList{"m.swf", "f.swf"})) << "the link chain reaches m.swf, which is then listed once";
    EXPECT_TRUE(dialogs.messages.isEmpty()) << "dropped things that are no movies are skipped silently";
    EXPECT_EQ(window->findChildren<AddProgressWindow*>().size(), 0) << "the progress window is gone";
}

// A drop is answered at once; the files are added afterwards, with the window busy meanwhile.
TEST_F(SourceListTest, DroppedFilesAreAddedAfterTheDropIsAnswered) {
    const std::string movie = put("dropped.swf", pcmMovie(0.1));
    window->show();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(movie)), QUrl("https://example.org/not-a-file.swf")});
    // One local file URL and one remote URL.
    QDropEvent drop(QPointF(300, 150), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The event goes through QObject::event, as it would from the window system, so the window's
    // own override handles it.
    static_cast<QObject*>(window.get())->event(&drop); // as the window system delivers it
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(window->sourceList()->rowCount(), 0) << "nothing is added inside the drop";
    // The deferred add runs only in the event loop.
    QCoreApplication::processEvents();
    EXPECT_EQ(sourceColumn(1), QStringList{"dropped.swf"}) << "remote addresses are not files";
    window->hide();
}

// Cancel must work in the progress window of every way of adding.
TEST_F(SourceListTest, CancelWorksWhileAFolderIsAdded) {
    for (int i = 0; i < 6; ++i)
        put("many/" + std::to_string(i) + ".swf", pcmMovie(0.1));
    QObject::connect(window->sourceList()->model(), &QAbstractItemModel::rowsInserted, window.get(), [this] {
        if (window->sourceList()->rowCount() == 2) {
            auto* progress = window->findChild<AddProgressWindow*>();
            // The check runs inside the rowsInserted handler, while the main window is busy.
            EXPECT_TRUE(progress->cancelButton()->isEnabled()) << "the main window's busy state must not disable it";
            progress->cancelButton()->click();
        }
    });
    // Without this queued answer, the folder prompt would be cancelled.
    dialogs.folders.push_back(QString::fromStdString(folder.file("many/")));
    window->runCommand(CommandId::AddFolder);
    EXPECT_EQ(window->sourceList()->rowCount(), 2);
}

TEST_F(SourceListTest, RemoveRenumbersTheRowsBelowAndEmptiesTheOutputList) {
    addFiles({put("a.swf", pcmMovie(0.1)), put("b.swf", pcmMovie(0.1)), put("c.swf", pcmMovie(0.1)), put("d.swf", pcmMovie(0.1))});
    // With no row selected, Remove only tells the user to select a file.
    window->runCommand(CommandId::Remove);
    EXPECT_EQ(dialogs.messages, QStringList{"information: You should select a file first."});

    selectSource("a.swf");
    window->runCommand(CommandId::ConvertSelectedToWav);
    // Converting a.swf produces one output row below it.
    ASSERT_EQ(window->outputList()->rowCount(), 1) << "a.swf stays selected, its sound below";
    window->runCommand(CommandId::Remove);
    EXPECT_EQ(sourceColumn(1), (QStringList{"b.swf", "c.swf", "d.swf"}));
    EXPECT_EQ(sourceColumn(0), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(window->outputList()->rowCount(), 0);
    // Removing the selected row clears its output rows and leaves no row selected.
    EXPECT_EQ(window->sourceList()->selectedRow(), -1);

    selectSource("c.swf");
    // Row 0, b.swf, sits above c.swf, so the text written into it must survive the removal. d.swf
    // drops from 3 to 2.
    window->sourceList()->setCellText(0, 0, "first"); // only the rows below the removed one change
    window->runCommand(CommandId::Remove);
    EXPECT_EQ(sourceColumn(1), (QStringList{"b.swf", "d.swf"}));
    EXPECT_EQ(sourceColumn(0), (QStringList{"first", "2"}));
    EXPECT_EQ(window->sourceFiles().size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(folder.file("c.swf"))) << "no file on disk is touched";

    // A file removed can be added again.
    addFiles({folder.file("c.swf")});
    EXPECT_EQ(sourceColumn(1).back(), "c.swf");

    window->runCommand(CommandId::RemoveAll);
    EXPECT_EQ(window->sourceList()->rowCount(), 0);
    EXPECT_TRUE(window->sourceFiles().empty());
    // a.wav was produced by the earlier conversion.
    EXPECT_TRUE(std::filesystem::exists(folder.file("a.wav"))) << "produced files stay too";
    dialogs.messages.clear();
    // Remove All on an empty list only reports that the list is empty.
    window->runCommand(CommandId::RemoveAll);
    EXPECT_EQ(dialogs.messages, QStringList{"information: There are no files in the list."});
}

TEST_F(SourceListTest, SortingRenumbersAndNewRowsGoToTheEnd) {
    addFiles({put("b.swf", pcmMovie(0.1)), put("c.swf", pcmMovie(0.1)), put("a.swf", pcmMovie(0.1))});
    // Sorting by name in descending order; the numbers are then rewritten from 1 in the new order.
    window->sourceList()->sortRows(1, false);
    EXPECT_EQ(sourceColumn(1), (QStringList{"c.swf", "b.swf", "a.swf"}));
    EXPECT_EQ(sourceColumn(0), (QStringList{"1", "2", "3"}));
    // The new row is appended at the end, not sorted in, and is numbered 4.
    addFiles({put("0.swf", pcmMovie(0.1))});
    EXPECT_EQ(sourceColumn(1).back(), "0.swf");
    EXPECT_EQ(sourceColumn(0).back(), "4");
}

TEST_F(SourceListTest, PlayAndBrowseHandTheSelectedFileToTheDesktop) {
    const std::string movie = put("a.swf", pcmMovie(0.1));
    addFiles({movie});
    window->runCommand(CommandId::PlaySource);
    window->runCommand(CommandId::BrowseSourceFolder);
    // The launcher fake records the URLs handed to it: opened for Play and shown for Browse.
    EXPECT_TRUE(launcher->opened.isEmpty() && launcher->shown.isEmpty()) << "nothing without a selection";

    selectSource("a.swf");
    window->runCommand(CommandId::PlaySource);
    window->runCommand(CommandId::BrowseSourceFolder);
    const QString url = QUrl::fromLocalFile(QString::fromStdString(movie)).toString();
    EXPECT_EQ(launcher->opened, QStringList{url});
    EXPECT_EQ(launcher->shown, QStringList{url});

    // A file gone from the disk is not shown.
    std::filesystem::remove(movie);
    // With the file gone, Browse hands nothing over, so shown keeps its single entry.
    window->runCommand(CommandId::BrowseSourceFolder);
    EXPECT_EQ(launcher->shown.size(), 1);
}

} // namespace
} // namespace tovarel
