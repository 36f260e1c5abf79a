// The About window: its version line, its links and buttons and where they lead, and a screenshot.
#include "app/about_window.h"
#include "app/web_commands.h"
#include "tests/gui/main_window_fixture.h"
#include "tests/gui/screenshot.h"
#include "tests/support/sample_movies.h"
#include "ui/hyperlink_label.h"
#include "ui/icon_menu.h"
#include "ui/link_rules.h"
#include "tools/shell.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace tovarel {
namespace {

using namespace testing;

// The fixture adds nothing to MainWindowTest; the tests here use its `window`, `dialogs` and
// `launcher`, and read what was opened from `launcher->opened`.
class AboutWindowTest : public MainWindowTest {};

// The window is built directly rather than through the About command, so its parts can be read and
// clicked without a modal loop; the modal path is the next test.
TEST_F(AboutWindowTest, LinksAndButtonsLeadToTheirTargets) {
    AboutWindow about(window.get(), dialogs);
    EXPECT_EQ(about.windowTitle(), "About");
    QStringList labels;
    // The texts of all labels are gathered, so the version line is found by its content rather
    // than by which label carries it.
    for (const QLabel* label : about.findChildren<QLabel*>())
        labels << label->text();
    EXPECT_TRUE(labels.contains("Tovarel v3.0 build 569"));
    EXPECT_EQ(about.homepageLink()->text(), "Visit Tovarel Homepage");
    EXPECT_EQ(about.homepageLink()->target(), "https://www.quenvia.example/ovanta/");
    EXPECT_EQ(about.supportLink()->text(), "Feedback and Support");
    EXPECT_EQ(about.supportLink()->target(), "mailto:support@quenvia.example");
    EXPECT_EQ(about.homepageLink()->underline(), UnderlineMode::Always);
    EXPECT_EQ(about.supportLink()->underline(), UnderlineMode::Always);
    EXPECT_TRUE(about.okButton()->isDefault());

    about.show();
    QTest::mouseClick(about.checkForUpdatesButton(), Qt::LeftButton);
    QTest::mouseClick(about.tellAFriendButton(), Qt::LeftButton);
    QTest::mouseClick(about.homepageLink(), Qt::LeftButton);
    // Each click only queues its command; nothing reaches the launcher until the event loop runs,
    // which processEvents on the next line does.
    EXPECT_TRUE(launcher->opened.isEmpty()) << "commands run once the click is over";
    QCoreApplication::processEvents();
    // The expected addresses go through QUrl so they are compared in the form QUrl prints them;
    // their order is the order of the three clicks.
    EXPECT_EQ(launcher->opened, (QStringList{QUrl(updatePageAddress()).toString(), QUrl(recommendationMailAddress()).toString(),
                                             "https://www.quenvia.example/ovanta/"}));
    // A link turns visited only after its target opened; the support link below shows the failing
    // case.
    EXPECT_TRUE(about.homepageLink()->isVisited());
    EXPECT_TRUE(dialogs.messages.isEmpty());

    // Nothing on the desktop opens mail: the user is told, and the link does not turn visited.
    launcher->opens = false;
    QTest::mouseClick(about.supportLink(), Qt::LeftButton);
    QCoreApplication::processEvents();
    // The recorded message is the dialog kind followed by the text hyperlinkErrorText gives for
    // kOpenNoAssociation.
    EXPECT_EQ(dialogs.messages, QStringList{"warning: " + hyperlinkErrorText(kOpenNoAssociation)});
    EXPECT_FALSE(about.supportLink()->isVisited());
    saveScreenshot(about, "about-window");
    // The window lives on the stack, so closing is checked through isVisible after OK.
    about.okButton()->click();
    EXPECT_FALSE(about.isVisible());
}

TEST_F(AboutWindowTest, TheAboutCommandOpensItModally) {
    bool opened = false;
    // The About command runs a modal loop, so the check runs from inside it: this zero-delay timer
    // fires once that loop handles events, looks for an AboutWindow as the active modal widget,
    // and clicks OK so runCommand can return.
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<AboutWindow*>(QApplication::activeModalWidget());
        opened = about != nullptr;
        if (about)
            about->okButton()->click();
    });
    window->runCommand(CommandId::About);
    EXPECT_TRUE(opened);
}

TEST_F(AboutWindowTest, PopupsShowTheirCommandsPictures) {
    addFiles({put("a.swf", pcmMovie(0.2))});
    selectSource("a.swf");
    window->show();
    QMenu* source = window->popup(kSourcePopup);
    ASSERT_NE(qobject_cast<IconMenu*>(source), nullptr);
    QStringList withPicture;
    for (const QAction* action : source->actions()) {
        if (!action->icon().isNull())
            withPicture << action->text();
    }
    EXPECT_EQ(withPicture, (QStringList{"&Play", "&Remove", "&Convert to MP3", "Con&vert All to MP3", "&Add Files..."}));
    QMenu* output = window->popup(kOutputPopup);
    QMenu* help = window->popup(kHelpPopup);
    for (QMenu* menu : {output, help}) {
        for (const QAction* action : menu->actions()) {
            // The command id is read from the action's data; separators are skipped before it is
            // used.
            const int id = action->data().toInt();
            if (action->isSeparator())
                continue;
            // An entry must show a picture exactly when its id appears in kCommandPictures, in
            // both directions.
            const bool hasPicture = std::any_of(kCommandPictures.begin(), kCommandPictures.end(),
                                                [id](const CommandPicture& p) { return static_cast<int>(p.id) == id; });
            EXPECT_EQ(!action->icon().isNull(), hasPicture) << action->text().toStdString();
        }
    }
    // Each popup is opened at a fixed point with an entry made active, so the screenshot shows a
    // highlighted row; all three are closed at the end.
    source->popup(window->mapToGlobal(QPoint(200, 120)));
    source->setActiveAction(source->actions()[0]);
    saveScreenshot(*source, "source-popup");
    help->popup(window->mapToGlobal(QPoint(400, 30)));
    help->setActiveAction(help->actions()[2]);
    saveScreenshot(*help, "help-popup");
    source->close();
    help->close();
    output->close();
}

} // namespace
} // namespace tovarel
