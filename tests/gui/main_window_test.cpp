// The main window as a whole: its controls and their places, the popups and their enabling rules,
// the accelerators, help, the settings, the web commands, and a screenshot to look at.
#include "app/application_style.h"
#include "app/help_window.h"
#include "app/web_commands.h"
#include "tests/gui/main_window_fixture.h"
#include "tests/gui/screenshot.h"
#include "tests/support/sample_movies.h"
#include "ui/skin_button.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

namespace tovarel {
namespace {

using namespace testing;

TEST(EnablingRulesTest, EntriesFollowTheListsState) {
    const ListState empty{}, rows{3, 0, 0}, selected{3, 1, 0}, oneOutput{3, 1, 1}, outputs{3, 1, 2};
    const struct {
        CommandId id;
        bool enabled[5]; // empty, rows, selected, oneOutput, outputs
    } cases[] = {
        {CommandId::Remove, {false, false, true, true, true}},
        {CommandId::ConvertSelectedToMp3, {false, false, true, true, true}},
        {CommandId::ConvertSelectedToWav, {false, false, true, true, true}},
        {CommandId::RemoveAll, {false, true, true, true, true}},
        {CommandId::ConvertAllToMp3, {false, true, true, true, true}},
        {CommandId::ConvertAllToWav, {false, true, true, true, true}},
        {CommandId::PlaySource, {false, false, true, true, true}},
        {CommandId::BrowseSourceFolder, {false, false, true, true, true}},
        {CommandId::PlayOutput, {false, false, false, true, false}},
        {CommandId::SaveAs, {false, false, false, true, false}},
        {CommandId::BrowseOutputFolder, {false, false, false, true, false}},
        {CommandId::DeleteOutput, {false, false, false, true, true}},
        {CommandId::MergeMp3, {true, true, true, true, true}},
        {CommandId::AddFiles, {true, true, true, true, true}},
        {CommandId::AddFolder, {true, true, true, true, true}},
        {CommandId::HelpTopics, {true, true, true, true, true}},
        {CommandId::TellAFriend, {true, true, true, true, true}},
        {CommandId::About, {true, true, true, true, true}},
    };
    const ListState states[] = {empty, rows, selected, oneOutput, outputs};
    for (const auto& c : cases) {
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(isCommandEnabled(c.id, states[i]), c.enabled[i]) << "command " << static_cast<int>(c.id) << ", state " << i;
    }
}

TEST(WebCommandsTest, Targets) {
    EXPECT_EQ(webCommandTarget(CommandId::Homepage), "https://www.quenvia.example/ovanta/");
    EXPECT_EQ(webCommandTarget(CommandId::CheckLatestVersion), "https://www.quenvia.example/ovanta/checkforupdates/?ver=3.0&build=569");
    EXPECT_EQ(webCommandTarget(CommandId::FeedbackAndSupport), "mailto:support@quenvia.example");
    EXPECT_EQ(webCommandTarget(CommandId::TellAFriend),
              "mailto:?subject=Tovarel - very COOL application!!!&body=Download from https://www.quenvia.example/ovanta/");
    EXPECT_EQ(webCommandTarget(CommandId::AddFiles), "");
}

class MainWindowShellTest : public MainWindowTest {
protected:
    QStringList texts(QMenu* menu) const {
        QStringList out;
        for (const QAction* action : menu->actions())
            out << (action->isSeparator() ? "-" : action->text() + (action->isEnabled() ? "" : " (off)"));
        return out;
    }
};

TEST_F(MainWindowShellTest, ControlsSitAtTheirPlacesWithTheirTexts) {
    EXPECT_EQ(window->size(), QSize(627, 525));
    EXPECT_EQ(window->windowTitle(), "Tovarel");
    EXPECT_FALSE(window->windowIcon().pixmap(32).isNull()) << "the built-in icon loads";
    EXPECT_EQ(window->sourceList()->geometry(), QRect(138, 57, 480, 226));
    EXPECT_EQ(window->outputList()->geometry(), QRect(138, 291, 480, 226));
    EXPECT_EQ(window->sourceList()->columnCount(), 9);
    EXPECT_EQ(window->outputList()->columnCount(), 8);
    for (const auto* places : {kCommandButtons.data(), kWindowButtons.data()}) {
        const std::size_t count = places == kCommandButtons.data() ? kCommandButtons.size() : kWindowButtons.size();
        for (std::size_t i = 0; i < count; ++i) {
            const ButtonPlace& place = places[i];
            const auto* button = window->findChild<QAbstractButton*>(QString("command%1").arg(static_cast<int>(place.id)));
            ASSERT_NE(button, nullptr) << place.tooltip;
            EXPECT_EQ(button->geometry(), QRect(place.x, place.y, place.width, place.height)) << place.tooltip;
            EXPECT_EQ(button->toolTip().toStdString(), place.tooltip);
        }
    }
    EXPECT_EQ(ApplicationStyle().styleHint(QStyle::SH_ToolTip_WakeUpDelay), 300) << "tooltips appear after 300 ms";
}

TEST_F(MainWindowShellTest, TabGoesInReadingOrderAndShowsWhereTheFocusIs) {
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QList<QWidget*> expected{window->outputList()};
    for (const ButtonPlace& place : kCommandButtons)
        expected << window->commandButton(place.id);
    expected << window->commandButton(kHomepageButton.id);
    for (const ButtonPlace& place : kWindowButtons)
        expected << window->commandButton(place.id);
    expected << window->sourceList(); // and round again

    // A button's look with no focus and with focus the mouse gave: the focus shows no mark then.
    QHash<QWidget*, QImage> unfocused;
    for (QWidget* widget : expected) {
        if (auto* button = qobject_cast<SkinButton*>(widget)) {
            unfocused[button] = button->grab().toImage();
            button->setFocus(Qt::MouseFocusReason);
            EXPECT_EQ(button->grab().toImage(), unfocused[button]) << "a click's focus leaves the face alone: " << button->toolTip().toStdString();
        }
    }

    window->sourceList()->setFocus(Qt::OtherFocusReason);
    for (QWidget* next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), next) << "Tab reaches " << next->objectName().toStdString() << " " << next->toolTip().toStdString();
        if (auto* button = qobject_cast<SkinButton*>(next)) {
            EXPECT_TRUE(button->state().keyboardFocus);
            EXPECT_NE(button->grab().toImage(), unfocused[button]) << "keyboard focus is visible on " << button->toolTip().toStdString();
        }
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), window->commandButton(CommandId::Close)) << "Shift+Tab goes back";

    // Remove All, reached with the keyboard, as a user sees it.
    window->commandButton(CommandId::RemoveAll)->setFocus(Qt::TabFocusReason);
    saveScreenshot(*window, "main-window-keyboard-focus");
    window->commandButton(CommandId::Minimize)->setFocus(Qt::TabFocusReason);
    saveScreenshot(*window->commandButton(CommandId::Minimize), "caption-button-keyboard-focus");
    window->hide();
}

TEST_F(MainWindowShellTest, PopupsListTheirEntriesInOrderWithTheRulesApplied) {
    EXPECT_EQ(texts(window->popup(kSourcePopup)),
              (QStringList{"&Play (off)", "&Remove (off)", "Remove Al&l (off)", "-", "&Convert to MP3 (off)", "Co&nvert to WAV (off)",
                           "Con&vert All to MP3 (off)", "Conver&t All to WAV (off)", "&Keep Timing", "Use &Export Names",
                           "&Gapless", "Wr&ite Tags", "L&ossless as FLAC", "Keep Native Co&decs", "-",
                           "Save &Soundtrack as MP3 (off)", "Save Soundtrack as &WAV (off)", "-", "&Add Files...", "Add &Folder...", "-",
                           "&Browse Folder... (off)"}));
    addFiles({put("a.swf", pcmMovie(0.2))});
    selectSource("a.swf");
    window->runCommand(CommandId::ConvertSelectedToMp3);
    window->outputList()->selectRow(0);
    EXPECT_EQ(texts(window->popup(kOutputPopup)),
              (QStringList{"&Play", "&Delete", "Save &As...", "Browse &Folder...", "-", "&Merge MP3..."}));
    EXPECT_EQ(texts(window->popup(kHelpPopup)), (QStringList{"&Help Topics", "-", "&Tell A Friend", "&Feedback and Support", "Home&page",
                                                             "&Check Latest Version", "-", "&About"}));
    const QAction* remove = window->popup(kSourcePopup)->actions()[1];
    EXPECT_EQ(remove->shortcut(), QKeySequence("Del"));

    // The Help button opens the help popup under itself, not the help window.
    window->show();
    window->runCommand(CommandId::HelpButton);
    QMenu* shown = nullptr;
    for (QMenu* menu : window->findChildren<QMenu*>()) {
        if (menu->isVisible())
            shown = menu;
    }
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(texts(shown).front(), "&Help Topics");
    const auto* button = window->findChild<QWidget*>(QString("command%1").arg(static_cast<int>(CommandId::HelpButton)));
    EXPECT_EQ(shown->pos(), button->mapToGlobal(QPoint(0, button->height())));
    shown->close();
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_FALSE(top->isVisible() && top->windowTitle() == "Tovarel Help");
    window->hide();
}

TEST_F(MainWindowShellTest, AcceleratorsReachTheirCommandsWhereverTheFocusIs) {
    addFiles({put("a.swf", pcmMovie(0.2)), put("b.swf", pcmMovie(0.2))});
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    selectSource("a.swf");
    window->outputList()->setFocus();
    QTest::keyClick(window->outputList(), Qt::Key_Delete);
    QApplication::processEvents(); // commands run once the key's event is handled
    EXPECT_EQ(sourceColumn(1), QStringList{"b.swf"}) << "Del removes the source file from the output list too";

    dialogs.movies.push_back(QStringList{});
    QTest::keyClick(window->sourceList(), Qt::Key_O, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_TRUE(dialogs.movies.empty()) << "Ctrl+O asked for files";

    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(window.get(), key);
    QApplication::processEvents();
    EXPECT_TRUE(window->isVisible()) << "Enter and Escape do not close the window";
    window->hide();
}

TEST_F(MainWindowShellTest, HelpOpensOnceAndClosesWithTheWindow) {
    window->show();
    window->runCommand(CommandId::HelpTopics);
    window->runCommand(CommandId::HelpTopics);
    QList<QTextBrowser*> helps;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* browser = qobject_cast<QTextBrowser*>(top); browser && browser->isVisible())
            helps << browser;
    }
    ASSERT_EQ(helps.size(), 1) << "an open help window comes to the front instead of a second";
    EXPECT_EQ(helps.front()->windowTitle(), "Tovarel Help");
    const QString text = helps.front()->toPlainText();
    for (const char* topic : {"Add Folder", "Convert to MP3", "SWF_MP3_Files", "Nellymoser", "Merge MP3", "Play SWF/FLV",
                              "Check Latest Version", "Shift+Del", "Skipped sounds", "blocks without a stream head"})
        EXPECT_TRUE(text.contains(topic)) << topic;
    saveScreenshot(*helps.front(), "help-window");
    helps.front()->scrollToAnchor("skipped");
    saveScreenshot(*helps.front(), "help-window-skipped-sounds");
    // F1 brings it back to the front; Escape closes it.
    QPointer<QTextBrowser> help = helps.front();
    QTest::keyClick(window.get(), Qt::Key_F1);
    QApplication::processEvents();
    help->activateWindow();
    QTest::keyClick(help, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !help || !help->isVisible(); })) << "Escape closes the help window";
    EXPECT_TRUE(window->isVisible()) << "and only the help window";
    window->runCommand(CommandId::HelpTopics);

    window->close();
    QApplication::processEvents();
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_FALSE(top->windowTitle() == "Tovarel Help" && top->isVisible()) << "the help window closes with the main window";
}

TEST_F(MainWindowShellTest, FirstRunIsTakenOnceUnlessItCannotBeStored) {
    EXPECT_TRUE(settings.takeFirstRun());
    EXPECT_FALSE(settings.takeFirstRun());
    EXPECT_FALSE(settings.takeFirstRun());

    // Settings below a plain file cannot be stored: help opens at every start then.
    ASSERT_TRUE(writeFile(home.file("plain"), {1}));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(home.file("plain/settings")));
    const auto restore = qScopeGuard([this] {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(settingsFolder.folder().path()));
    });
    EXPECT_TRUE(settings.takeFirstRun());
    EXPECT_TRUE(settings.takeFirstRun());
    EXPECT_EQ(settings.folder(), "") << "an unreadable folder setting keeps its default";
}

TEST_F(MainWindowShellTest, Screenshot) {
    addFiles({put("Castle Siege.swf", mp3Movie(4)), put("intro.swf", pcmMovie(0.4)), put("trailer.flv", readFile(testDataPath("flv/mp3-stereo-44100.flv")))});
    window->runCommand(CommandId::ConvertAllToMp3);
    window->show();
    const QString path = saveScreenshot(*window, "main-window");
    EXPECT_FALSE(QImage(path).isNull());
    window->hide();
}

} // namespace
} // namespace tovarel
