// Hand-offs to the desktop, through a launcher that records what would be opened.
#include "tests/gui/environment_guard.h"
#include "tests/gui/recording_launcher.h"
#include "tools/shell.h"
#include "tests/support/swf_builder.h"
#include "tests/support/test_files.h"

#include "tools/dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tovarel {
namespace {

using testing::RecordingLauncher;

// Fixture that installs its RecordingLauncher before each test and clears it afterwards, so
// showInFileBrowser and openDocument reach the recorder instead of the desktop. Each test also
// gets its own temporary folder.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override { setDesktopLauncherForTesting(&launcher); }
    // The pointer is cleared with nullptr here, so no launcher stays registered once the member is
    // destroyed.
    void TearDown() override { setDesktopLauncherForTesting(nullptr); }
    RecordingLauncher launcher;
    testing::TempFolder folder;
};

// The file manager is asked first. A Shown or NoAnswer reply ends the call with no folder opened.
// NoFileManager falls back to opening the folder. Only when that also fails is the callback told
// that nothing opened.
TEST_F(ShellTest, ShowInFileBrowserAsksTheFileManagerThenOpensTheFolder) {
    const QString file = QString::fromStdString(folder.file("song 1.mp3"));
    // The folder is given a trailing slash before it becomes a URL, so the expected string ends in
    // a slash.
    const QString folderUrl = QUrl::fromLocalFile(QString::fromStdString(folder.path() + "/")).toString();
    const struct {
        const char* what;
        ShowItemsResult fileManager;
        bool folderOpens;
        QStringList opened;
        bool toldNothingOpened;
    } cases[] = {
        {"the file manager shows it", ShowItemsResult::Shown, true, {}, false},
        {"a slow file manager gets no second window", ShowItemsResult::NoAnswer, true, {}, false},
        {"no file manager: the folder opens", ShowItemsResult::NoFileManager, true, {folderUrl}, false},
        {"nothing at all opens it", ShowItemsResult::NoFileManager, false, {folderUrl}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh recorder per case keeps one case's recorded lists out of the next. Assigning to
        // the same member keeps the fixture's registered pointer valid.
        launcher = RecordingLauncher();
        launcher.fileManager = c.fileManager;
        launcher.opens = c.folderOpens;
        bool told = false;
        // The recorder's showItems calls done at once, so told is settled by the time
        // showInFileBrowser returns.
        showInFileBrowser(file, [&] { told = true; });
        // The file manager is asked with the file's URI in all four cases, whatever it answers.
        EXPECT_EQ(launcher.shown, QStringList{QUrl::fromLocalFile(file).toString()});
        EXPECT_EQ(launcher.opened, c.opened);
        EXPECT_EQ(told, c.toldNothingOpened);
    }
}

// openDocument's result codes. Web and mail addresses are tried with openUrl, and an existing
// local file is tried as a file URL. Web addresses and local files, but not mail, fall back to the
// browser when openUrl fails. Missing files and folders are reported before anything is launched.
TEST_F(ShellTest, OpenDocumentResultCodes) {
    const std::string existing = folder.file("help.html");
    // One byte is enough to make the file exist for the local-file rows.
    ASSERT_TRUE(testing::writeFile(existing, {'<'}));
    const struct {
        QString target;
        bool opens, browser;
        int code;
        QStringList opened, browsed;
    } cases[] = {
        {"https://www.quenvia.example/ovanta/", true, true, kOpenSucceeded, {"https://www.quenvia.example/ovanta/"}, {}},
        {"mailto:support@quenvia.example", false, true, kOpenNoAssociation, {"mailto:support@quenvia.example"}, {}},
        // A web address the desktop has no program for goes to a browser, if there is one.
        {"https://www.quenvia.example/", false, true, kOpenSucceeded, {"https://www.quenvia.example/"}, {"https://www.quenvia.example/"}},
        {"https://www.quenvia.example/", false, false, kOpenNoAssociation, {"https://www.quenvia.example/"}, {"https://www.quenvia.example/"}},
        {QString::fromStdString(existing), true, true, kOpenSucceeded, {QUrl::fromLocalFile(QString::fromStdString(existing)).toString()}, {}},
        // A local file nothing opens goes to the web browser.
        {QString::fromStdString(existing), false, true, kOpenSucceeded, {QUrl::fromLocalFile(QString::fromStdString(existing)).toString()},
         {QString::fromStdString(existing)}},
        {QString::fromStdString(existing), false, false, kOpenNoAssociation,
         {QUrl::fromLocalFile(QString::fromStdString(existing)).toString()}, {QString::fromStdString(existing)}},
        {QString::fromStdString(folder.file("missing.html")), true, true, kOpenFileNotFound, {}, {}},
        {QString::fromStdString(folder.file("no/such/folder.html")), true, true, kOpenPathNotFound, {}, {}},
    };
    for (const auto& c : cases) {
        launcher = RecordingLauncher();
        launcher.opens = c.opens;
        launcher.browser = c.browser;
        // The target is streamed with each failure so the failing row can be identified.
        EXPECT_EQ(openDocument(c.target), c.code) << c.target.toStdString();
        EXPECT_EQ(launcher.opened, c.opened) << c.target.toStdString();
        EXPECT_EQ(launcher.browsed, c.browsed) << c.target.toStdString();
    }
    // The success code is checked to be above 32. The other codes are compared only for equality.
    EXPECT_GT(kOpenSucceeded, 32);
}

// The desktop's own launcher on a desktop with no associations and no browser: it says that
// nothing opens a file or an address instead of handing it to xdg-open to fail unseen.
TEST(SystemLauncherTest, ReportsWhatNothingOpens) {
    // The configuration, data and PATH variables all point at one empty temporary folder, and
    // BROWSER is unset. The system launcher therefore finds no associations and no programs.
    testing::TempFolder desktop;
    // Each variable the test changes is first listed to the guard.
    const testing::EnvironmentGuard environment(
        {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS", "BROWSER", "PATH"});
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS", "PATH"})
        testing::EnvironmentGuard::set(name, desktop.path().c_str());
    testing::EnvironmentGuard::set("BROWSER", nullptr);
    // A few bytes in a file named with .mp3 give the launcher a real local file to try.
    const std::string sound = desktop.file("a.mp3");
    ASSERT_TRUE(testing::writeFile(sound, {0xFF, 0xFB, 0x90, 0x00}));

    // This plain TEST installs no recording launcher, so desktopLauncher() hands back the one in
    // effect without it.
    DesktopLauncher& system = desktopLauncher();
    EXPECT_FALSE(system.openUrl(QUrl::fromLocalFile(QString::fromStdString(sound))));
    EXPECT_FALSE(system.openUrl(QUrl("https://www.quenvia.example/")));
    EXPECT_FALSE(system.openUrl(QUrl("mailto:support@quenvia.example")));
    EXPECT_FALSE(system.openInWebBrowser("https://www.quenvia.example/"));
    // With neither an association nor a browser, openDocument reports kOpenNoAssociation for an
    // existing file. This matches the recorded row where both opens and browser were false.
    EXPECT_EQ(openDocument(QString::fromStdString(sound)), kOpenNoAssociation);

    // $BROWSER naming a program is a browser.
    const std::string browser = desktop.file("browser");
    const std::string visited = desktop.file("visited");
    // The script writes its first argument to the visited file, which shows that the browser ran
    // with the address.
    const std::string script = "#!/bin/sh\necho \"$1\" > '" + visited + "'\n";
    ASSERT_TRUE(testing::writeFile(browser, testing::Bytes(script.begin(), script.end())));
    // Mode 0755 makes the script runnable, so BROWSER names a program that can start.
    ASSERT_EQ(::chmod(browser.c_str(), 0755), 0);
    testing::EnvironmentGuard::set("BROWSER", browser.c_str());
    testing::EnvironmentGuard::set("PATH", "/usr/bin:/bin");
    EXPECT_TRUE(system.openInWebBrowser("https://www.quenvia.example/"));
    // The browser runs on its own, so qWaitFor keeps processing events until the visited file has
    // content or its timeout passes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return testing::readFile(visited).size() > 0; }));
}

// initialPromptName keeps a name whose folder exists and a bare name, but empties a name in a
// missing folder. folderForChooser drops a trailing slash except on the root.
TEST_F(ShellTest, PromptAndChooserStartingPoints) {
    const QString proposed = QString::fromStdString(folder.file("merged.mp3"));
    EXPECT_EQ(initialPromptName(proposed), proposed);
    EXPECT_EQ(initialPromptName("/no/such/folder/merged.mp3"), "") << "a name in a missing folder starts empty";
    EXPECT_EQ(initialPromptName("merged.mp3"), "merged.mp3");
    EXPECT_EQ(folderForChooser("/home/user/Music/"), "/home/user/Music");
    EXPECT_EQ(folderForChooser("/home/user/Music"), "/home/user/Music");
    EXPECT_EQ(folderForChooser("/"), "/") << "the root keeps its slash";
    EXPECT_TRUE(moduleFolder().endsWith("/"));
    EXPECT_EQ(pumpMessages(), 0);
}

// filterSuffix takes the extension of the first pattern in the parentheses, and a bare asterisk
// gives none.
TEST_F(ShellTest, SavePromptAddsTheExtensionOfTheChosenType) {
    EXPECT_EQ(filterSuffix("MP3 File (*.mp3)"), "mp3");
    EXPECT_EQ(filterSuffix("SWF and FLV Files (*.swf *.flv)"), "swf");
    EXPECT_EQ(filterSuffix("All Files (*)"), "");

    // The real prompt, used as a person uses it: the file type chosen with the arrow keys in its
    // box, a name typed, Enter.
    const struct {
        const char* proposed;
        int typeSteps; // Down presses in the type box
        // The type box's selection when the prompt opens, which follows the proposed name's
        // extension.
        const char* startType;
        const char* typed;
        // The name, within the temporary folder, that saveSound should return.
        const char* saved;
    } cases[] = {
        {"song_001.mp3", 0, "MP3 File (*.mp3)", "mine", "mine.mp3"},
        {"song_001.mp3", 1, "MP3 File (*.mp3)", "mine", "mine.wav"},
        {"song_001.wav", 0, "WAV File (*.wav)", "mine", "mine.wav"},
        {"song_001.mp3", 2, "MP3 File (*.mp3)", "mine", "mine"},
        {"song_001.mp3", 0, "MP3 File (*.mp3)", "mine.ogg", "mine.ogg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " after " + std::to_string(c.typeSteps) + " steps from " + c.proposed);
        QString startType;
        // saveSound blocks in the dialog's own event loop, so this timer, firing every 10 ms
        // inside that loop, is what types into it.
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // Until the file dialog is the active modal window, a tick does nothing and the timer
            // keeps running.
            if (!dialog)
                return;
            // Stopped first, so a later tick cannot type into the dialog a second time.
            driver.stop();
            // These object names belong to the widgets of Qt's own file dialog.
            auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_TRUE(types && name);
            // Read before any key press, so it records the type chosen from the proposed name.
            startType = types->currentText();
            for (int i = 0; i < c.typeSteps; ++i)
                QTest::keyClick(types, Qt::Key_Down);
            // Selecting all first makes the typed text replace the proposed name. From MP3, one
            // Down press picks WAV and two pick a type that adds no extension, while a typed
            // extension is kept.
            name->selectAll();
            QTest::keyClicks(name, c.typed);
            QTest::keyClick(name, Qt::Key_Return);
        });
        driver.start(10);
        SystemDialogs dialogs;
        // saveSound gives an optional path, which is empty if the prompt is cancelled.
        const auto saved = dialogs.saveSound(nullptr, QString::fromStdString(folder.file(c.proposed)));
        EXPECT_EQ(startType.toStdString(), c.startType);
        ASSERT_TRUE(saved.has_value());
        EXPECT_EQ(saved->toStdString(), folder.file(c.saved));
    }
}

} // namespace
} // namespace tovarel
