// A desktop with no program for a sound, a movie, a folder or a link: Play opens the built-in
// preview, and every other hand-off tells the user that nothing opened instead of doing nothing.
#include "tests/gui/fake_preview_player.h"
#include "tests/gui/main_window_fixture.h"
#include "tests/support/sample_movies.h"
#include "tools/shell.h"
#include "tools/sound_preview_window.h"
#include "ui/link_rules.h"

#include <QApplication>
#include <QTest>

namespace tovarel::testing {
namespace {

// Runs the main window against a fake launcher that opens nothing, browses nothing and reports no
// file manager, with preview players made as fakes that log their calls into playerCalls. SetUp
// shows and activates the window, converts one PCM movie to WAV and selects its single output row,
// so every test starts from one converted sound. The tests then check three things: Play falls
// back to the built-in preview, each other hand-off posts exactly one warning, and the batch's
// no-file-manager notice appears only once.
class NothingOpensTest : public MainWindowTest {
protected:
    NothingOpensTest() {
        launcher->opens = false;
        launcher->browser = false;
        launcher->fileManager = ShowItemsResult::NoFileManager;
        // The factory captures this, so each fake player appends to this fixture's playerCalls;
        // the destructor clears the factory so no later test calls into a destroyed fixture.
        setPreviewPlayerFactoryForTesting([this] { return std::make_unique<FakePlayer>(playerCalls); });
    }
    ~NothingOpensTest() override { setPreviewPlayerFactoryForTesting({}); }

    void SetUp() override {
        window->show();
        QApplication::setActiveWindow(window.get());
        // The tests send real mouse clicks, so the window must be shown and active before anything
        // is added.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        addFiles({put("song.swf", pcmMovie(0.3))});
        selectSource("song.swf");
        // The end of this batch tries to show the output folder; with no file manager it leaves
        // one information message, which the third test counts.
        window->runCommand(CommandId::ConvertSelectedToWav);
        window->outputList()->selectRow(0);
    }

    QList<SoundPreviewWindow*> previews() const { return window->findChildren<SoundPreviewWindow*>(); }

    QStringList playerCalls;
};

TEST_F(NothingOpensTest, PlayOpensTheSoundInThePreviewWindow) {
    launcher->opened.clear(); // the folder the batch tried to show
    dialogs.messages.clear();
    // By a double-click on the row, as a person plays a sound.
    SortableListView* list = window->outputList();
    // Both clicks hit the centre of row 0's rectangle, which is in viewport coordinates, so the
    // events go to the viewport rather than the list.
    const QPoint row = list->visualItemRect(list->topLevelItem(0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
    // The preview is a child of the main window, so findChildren sees it; waiting for exactly one
    // also catches a second window opened by the double-click.
    ASSERT_TRUE(QTest::qWaitFor([&] { return previews().size() == 1; }));
    SoundPreviewWindow* preview = previews().front();
    EXPECT_EQ(preview->windowTitle(), "song.wav");
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(playerCalls, (QStringList{"setSource song.wav", "play"})) << "it plays at once";
    EXPECT_TRUE(QTest::qWaitFor([&] { return preview->outlineFinished(); })) << "and draws the sound's outline";
    // The list was cleared above, so one entry means the launcher was tried once before the
    // fallback.
    EXPECT_EQ(launcher->opened.size(), 1) << "the desktop was asked first";
    EXPECT_TRUE(dialogs.messages.isEmpty());

    // With a player on the desktop, the desktop's player plays it.
    preview->close();
    // Now the launcher succeeds, so PlayOutput must not create a preview; processEvents lets any
    // queued window creation happen before the check.
    launcher->opens = true;
    window->runCommand(CommandId::PlayOutput);
    QApplication::processEvents();
    EXPECT_TRUE(previews().isEmpty());
    EXPECT_EQ(launcher->opened.size(), 2);
}

TEST_F(NothingOpensTest, EveryOtherHandOffSaysThatNothingOpened) {
    const QString movie = QString::fromStdString(folder.file("song.swf"));
    const QString sound = QString::fromStdString(folder.file("song.wav"));
    const struct {
        CommandId command;
        QString message;
    } cases[] = {
        {CommandId::PlaySource, "warning: No program on this desktop opens '" + movie + "'."},
        {CommandId::BrowseSourceFolder, "warning: No file manager could be started to show '" + movie + "'."},
        {CommandId::BrowseOutputFolder, "warning: No file manager could be started to show '" + sound + "'."},
        {CommandId::Homepage, "warning: " + hyperlinkErrorText(kOpenNoAssociation)},
        {CommandId::FeedbackAndSupport, "warning: " + hyperlinkErrorText(kOpenNoAssociation)},
    };
    for (const auto& c : cases) {
        dialogs.messages.clear();
        // Each pass clears the messages, posts the command and waits until a message arrives, so a
        // warning raised later from the event loop is still caught, and exactly one is expected.
        window->postCommand(c.command);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialogs.messages.isEmpty(); }));
        EXPECT_EQ(dialogs.messages, QStringList{c.message});
    }
}

TEST_F(NothingOpensTest, TheEndOfABatchSaysOnceARunThatNoFileManagerShowsTheFiles) {
    EXPECT_EQ(dialogs.messages.size(), 1) << "the batch of SetUp";
    EXPECT_TRUE(dialogs.messages.value(0).startsWith("information: The files were converted, but no file manager could be started"));
    // A second batch meets the same refusing launcher, yet the count stays at one: the notice is
    // given once per run.
    window->runCommand(CommandId::ConvertAllToMp3);
    EXPECT_EQ(dialogs.messages.size(), 1) << "not again after the next batch";
}

} // namespace
} // namespace tovarel::testing
