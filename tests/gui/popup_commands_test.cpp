// Every entry of the three popups, chosen the way a person chooses it — a mouse release on the
// entry, the arrow keys and Enter, its access key — with the real event loop running afterwards.
// A command that pumps events or opens a window must not pull the menu out from under its own
// handler (the GUI tests also run under a memory checker, which sees writes into freed menus).
#include "app/list_cells.h"
#include "tests/gui/fake_preview_player.h"
#include "tools/sound_preview_window.h"
#include "tests/gui/main_window_fixture.h"
#include "tests/support/sample_movies.h"
#include "ui/qt_text.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <functional>

namespace tovarel::testing {
namespace {

// Builds one parameterised case for every non-separator entry of the source, output and help
// popups, in each of three ways of choosing it, names each case from the entry's text, and runs it
// against the real main window. SetUp converts a movie with a started sound, selects its first
// output, and starts a 10 ms timer that records and closes any modal window so About and Merge MP3
// cannot block. Each case opens the popup as a person would and chooses the entry. It then waits
// on a per-command predicate from effectOf and checks three things: the menu is destroyed, the
// window is enabled again, and a fresh popup still opens and closes.
enum class Choice { MouseRelease, ArrowsAndEnter, AccessKey };

// Supplies the last part of a case name; the return after the switch gives a value for a Choice
// outside the three enumerators.
const char* choiceName(Choice choice) {
    switch (choice) {
    case Choice::MouseRelease: return "MouseRelease";
    case Choice::ArrowsAndEnter: return "ArrowsAndEnter";
    case Choice::AccessKey: return "AccessKey";
    }
    return "";
}

// Each value selects one of the three entry tables in entryOf and one way of opening in openPopup.
enum class Popup { Source, Output, Help };

struct PopupCase {
    Popup popup;
    CommandId id;
    Choice choice;
};

// Returns the first entry of the popup's table whose id matches; a pair naming a command absent
// from that popup throws logic_error instead of returning a wrong entry.
const MenuEntry& entryOf(const PopupCase& c) {
    const std::span<const MenuEntry> entries = c.popup == Popup::Source   ? std::span<const MenuEntry>(kSourcePopup)
                                               : c.popup == Popup::Output ? std::span<const MenuEntry>(kOutputPopup)
                                                                          : std::span<const MenuEntry>(kHelpPopup);
    for (const MenuEntry& entry : entries) {
        if (entry.id == c.id)
            return entry;
    }
    throw std::logic_error("no such entry");
}

// Separators carry no command and are skipped; every other entry gets three cases, one per Choice,
// so a popup with 7 commands yields 21 cases.
std::vector<PopupCase> allCases() {
    std::vector<PopupCase> cases;
    const auto add = [&](Popup popup, std::span<const MenuEntry> entries) {
        for (const MenuEntry& entry : entries) {
            if (entry.id == CommandId::Separator)
                continue;
            for (Choice choice : {Choice::MouseRelease, Choice::ArrowsAndEnter, Choice::AccessKey})
                cases.push_back({popup, entry.id, choice});
        }
    };
    add(Popup::Source, kSourcePopup);
    add(Popup::Output, kOutputPopup);
    add(Popup::Help, kHelpPopup);
    return cases;
}

std::string caseName(const ::testing::TestParamInfo<PopupCase>& info) {
    // Keeps the text before the first tab, which is where a Qt action's shortcut text begins, and
    // strips everything but ASCII letters and digits, because test names allow only those and
    // underscore; an output entry '&Play\tEnter' chosen by mouse would be named
    // OutputPlayMouseRelease.
    QString text = toQString(entryOf(info.param).text).section('\t', 0, 0);
    text.remove(QRegularExpression("[^A-Za-z0-9]"));
    const char* popup = info.param.popup == Popup::Source ? "Source" : info.param.popup == Popup::Output ? "Output" : "Help";
    return std::string(popup) + text.toStdString() + choiceName(info.param.choice);
}

class PopupCommandTest : public MainWindowTest, public ::testing::WithParamInterface<PopupCase> {
protected:
    void SetUp() override {
        // The soundtrack's window plays through a fake: no sound output is touched.
        setPreviewPlayerFactoryForTesting([this] { return std::make_unique<FakePlayer>(playerCalls); });
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        addFiles({put("a.swf", startedSoundMovie(0.2)), put("b.swf", pcmMovie(0.2))});
        selectSource("a.swf");
        window->runCommand(CommandId::ConvertSelectedToMp3);
        // The folder shown by this conversion is forgotten, so the Convert and Browse predicates
        // can only be met by the case's own command.
        launcher->shown.clear();
        ASSERT_GT(window->outputList()->rowCount(), 0);
        // An output row is selected so the output popup's commands have a target.
        window->outputList()->selectRow(0);
        // Modal windows (About, Merge MP3) are closed as soon as they show, and remembered.
        QObject::connect(&modalCloser_, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                modalsSeen << modal->metaObject()->className();
                modal->close();
            }
        });
        // Every 10 ms; the timer also fires inside a modal dialog's own event loop, which is how
        // the modal is closed while the command still waits on it.
        modalCloser_.start(10);
    }

    // Opens the popup as a person does: a right click on a list, a click on the Help button.
    QMenu* openPopup(Popup popup) {
        if (popup == Popup::Help) {
            // The help button is found by its object name, 'command' followed by the numeric
            // CommandId.
            auto* button = window->findChild<QWidget*>(QString("command%1").arg(static_cast<int>(CommandId::HelpButton)));
            QTest::mouseClick(button, Qt::LeftButton);
        } else {
            SortableListView* list = popup == Popup::Source ? window->sourceList() : window->outputList();
            const QPoint at = list->visualItemRect(list->topLevelItem(0)).center();
            // A synthetic context-menu event at row 0's centre, with the global position mapped
            // from the viewport, stands in for a right click.
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
            QApplication::sendEvent(list->viewport(), &event);
        }
        // The menu may appear only after the event returns; if it never does, the cast yields null
        // and the caller's assertion fails.
        waitFor([] { return QApplication::activePopupWidget() != nullptr; });
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }

    void choose(QMenu& menu, const MenuEntry& entry, Choice choice) {
        // Comparing only the part before the tab, with its ampersand, against the action's text
        // finds the entry as the menu shows it.
        const QString text = toQString(entry.text).section('\t', 0, 0);
        QList<QAction*> reachable; // what the arrow keys stop at
        QAction* target = nullptr;
        for (QAction* action : menu.actions()) {
            // Disabled entries and separators are left out, since the arrow keys pass over them
            // and would otherwise miscount the presses.
            if (action->isSeparator() || !action->isEnabled())
                continue;
            reachable << action;
            if (action->text() == text)
                target = action;
        }
        ASSERT_NE(target, nullptr) << "an enabled entry " << text.toStdString();
        switch (choice) {
        case Choice::MouseRelease: {
            const QPoint at = menu.actionGeometry(target).center();
            QTest::mouseMove(&menu, at);
            QTest::mouseClick(&menu, Qt::LeftButton, {}, at);
            break;
        }
        case Choice::ArrowsAndEnter:
            // The loop assumes no action is active on opening, so reaching position k takes k+1
            // Down presses: position 2 takes three.
            for (qsizetype i = 0; i <= reachable.indexOf(target); ++i)
                QTest::keyClick(&menu, Qt::Key_Down);
            ASSERT_EQ(menu.activeAction(), target);
            QTest::keyClick(&menu, Qt::Key_Return);
            break;
        case Choice::AccessKey: {
            // The access key is the character after '&', sent in lower case; 'Save &As' gives 'a'.
            const qsizetype amp = text.indexOf('&');
            ASSERT_GE(amp, 0);
            QTest::keyClick(&menu, text.at(amp + 1).toLower().toLatin1());
            break;
        }
        }
    }

    // Runs the event loop until `done` holds (or 10 s pass); whether it held.
    static bool waitFor(const std::function<bool()>& done) {
        const QDeadlineTimer deadline(10000);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            // qWait sleeps and processes events, including deferred deletions, so timers, queued
            // calls and deleteLater run between checks.
            QTest::qWait(5);
        }
        return true;
    }

    // Any visible top-level QTextBrowser counts as the help window.
    bool helpWindowShown() const {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (qobject_cast<QTextBrowser*>(top) && top->isVisible())
                return true;
        }
        return false;
    }

    // What each command visibly does in the state SetUp makes.
    std::function<bool()> effectOf(CommandId id) {
        SortableListView* sources = window->sourceList();
        SortableListView* outputs = window->outputList();
        const auto status = [sources](int row) { return sources->cellText(row, SourceColumn::Status); };
        // Each source holds one sound after conversion, so a converted source's status reads this
        // text.
        const QString sounds = "1 Sound(s)";
        switch (id) {
        case CommandId::PlaySource:
        // Met once the launcher has been asked to open anything.
        case CommandId::PlayOutput: return [this] { return !launcher->opened.isEmpty(); };
        // Remove drops the selected a.swf and leaves one of the two sources.
        case CommandId::Remove: return [sources] { return sources->rowCount() == 1; };
        case CommandId::RemoveAll: return [sources] { return sources->rowCount() == 0; };
        case CommandId::ConvertSelectedToMp3:
        case CommandId::ConvertSelectedToWav:
            // The row and format checks alone could be met by SetUp's MP3 output, so the folder
            // hand-off cleared in SetUp is what proves a new batch ran.
            return [this, outputs, id] {
                return !launcher->shown.isEmpty() && outputs->rowCount() == 1 &&
                       outputs->cellText(0, OutputColumn::Format) == (id == CommandId::ConvertSelectedToMp3 ? "MP3" : "WAV");
            };
        case CommandId::ConvertAllToMp3:
        case CommandId::ConvertAllToWav:
            return [this, status, sounds] { return !launcher->shown.isEmpty() && status(0) == sounds && status(1) == sounds; };
        case CommandId::AddFiles:
        // Add Files takes c.swf from the queued movie list and Add Folder scans the test folder
        // that holds it; either way a third row must appear.
        case CommandId::AddFolder: return [sources] { return sources->rowCount() == 3; };
        case CommandId::BrowseSourceFolder:
        case CommandId::BrowseOutputFolder: return [this] { return !launcher->shown.isEmpty(); };
        case CommandId::DeleteOutput: return [outputs] { return outputs->rowCount() == 0; };
        // Met once the save dialog was asked for a name; the queued nullopt then cancels it.
        case CommandId::SaveAs: return [this] { return !dialogs.proposedNames.isEmpty(); };
        // The dialogs' class names come with their namespace, as metaObject reports them.
        case CommandId::MergeMp3: return [this] { return modalsSeen.contains("tovarel::MergeMp3Dialog"); };
        case CommandId::About: return [this] { return modalsSeen.contains("tovarel::AboutWindow"); };
        // Toggle entries are met once their setting reads true.
        case CommandId::KeepTiming: return [this] { return settings.keepTiming(); };
        case CommandId::ExportNames: return [this] { return settings.exportNames(); };
        case CommandId::Gapless: return [this] { return settings.outputChoices().gapless; };
        case CommandId::WriteTags: return [this] { return settings.outputChoices().tags; };
        case CommandId::LosslessAsFlac: return [this] { return settings.outputChoices().flac; };
        case CommandId::KeepNativeCodecs: return [this] { return settings.outputChoices().native; };
        case CommandId::SaveSoundtrackMp3:
        case CommandId::SaveSoundtrackWav:
            // The soundtrack window is titled after the source's base name: a.swf gives
            // a_soundtrack.mp3 or a_soundtrack.wav.
            return [id] {
                const QString name = id == CommandId::SaveSoundtrackMp3 ? "a_soundtrack.mp3" : "a_soundtrack.wav";
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (top->isVisible() && top->windowTitle() == name)
                        return true;
                return false;
            };
        case CommandId::HelpTopics: return [this] { return helpWindowShown(); };
        case CommandId::TellAFriend:
        case CommandId::FeedbackAndSupport:
        case CommandId::Homepage:
        // These commands may hand a link either to opened or to browsed, so either list counts.
        case CommandId::CheckLatestVersion: return [this] { return !launcher->opened.isEmpty() || !launcher->browsed.isEmpty(); };
        // A command not listed here never reports an effect, so its case fails after the 10 s
        // wait.
        default: return [] { return false; };
        }
    }

    // The factory's lambda captures this, so it is cleared before the fixture goes away.
    void TearDown() override { setPreviewPlayerFactoryForTesting({}); }

    QStringList modalsSeen;
    QStringList playerCalls;

private:
    // Owned by the fixture, so the timer stops when the fixture is destroyed.
    QTimer modalCloser_;
};

TEST_P(PopupCommandTest, EntryRunsItsCommandAndTheWindowLivesOn) {
    const PopupCase& c = GetParam();
    // Each case queues input for whichever dialog its command opens: a movie list for Add Files, a
    // folder for Add Folder, and a cancelled name for Save As.
    dialogs.movies.push_back(QStringList{QString::fromStdString(put("c.swf", pcmMovie(0.2)))});
    dialogs.folders.push_back(QString::fromStdString(folder.path())); // finds c.swf beside the two listed
    dialogs.savedNames.push_back(std::nullopt);

    QPointer<QMenu> menu = openPopup(c.popup);
    ASSERT_TRUE(menu);
    choose(*menu, entryOf(c), c.choice);
    EXPECT_TRUE(waitFor(effectOf(c.id))) << "the command ran";
    // The QPointer becomes null only once the menu object is destroyed, not when it is merely
    // hidden.
    EXPECT_TRUE(waitFor([&] { return !menu; })) << "the menu is gone";
    EXPECT_TRUE(waitFor([&] { return window->isEnabled(); })) << "the window takes input again";
    QTest::qWait(20); // what the command left in the queue runs too

    // The window still answers: the lists read, another popup opens and closes.
    EXPECT_GE(window->sourceList()->rowCount(), 0);
    // Opening the source popup again shows the window still handles input after the command.
    QPointer<QMenu> again = openPopup(Popup::Source);
    ASSERT_TRUE(again);
    again->close();
    EXPECT_TRUE(waitFor([&] { return !again; }));
}

// allCases runs once when the suite is registered, and caseName gives each generated case a
// readable name.
INSTANTIATE_TEST_SUITE_P(EveryEntry, PopupCommandTest, ::testing::ValuesIn(allCases()), caseName);

} // namespace
} // namespace tovarel::testing
