// A real main window for tests: scripted answers in place of the dialogs, a recorder in place of
// the desktop, settings and output folders of its own, and helpers to read the lists.
#pragma once

#include "tools/dialogs.h"
#include "app/main_window.h"
#include "app/settings.h"
#include "tests/gui/recording_launcher.h"
#include "tests/support/swf_builder.h"
#include "tests/support/test_files.h"
#include "ui/sortable_list_view.h"

#include <QSettings>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Readable failure messages for Qt texts.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace tovarel::testing {

// Answers the main window's questions from a script and keeps every message it shows.
class ScriptedDialogs final : public Dialogs {
public:
    void information(QWidget* owner, const QString& text) override { show(owner, "information: " + text); }
    void warning(QWidget* owner, const QString& text) override { show(owner, "warning: " + text); }
    bool question(QWidget* owner, const QString& text) override {
        show(owner, "question: " + text);
        return answerYes;
    }
    bool questionWithHelp(QWidget* owner, const QString& text, const std::function<void()>& help) override {
        show(owner, "question with help: " + text);
        if (pressHelp)
            help();
        return answerYes;
    }
    bool offer(QWidget* owner, const QString& text) override {
        show(owner, "offer: " + text);
        return acceptOffers;
    }
    std::optional<QStringList> openMovies(QWidget*) override { return take(movies); }
    std::optional<QString> saveSound(QWidget*, const QString& proposed) override {
        proposedNames << proposed;
        return take(savedNames);
    }
    std::optional<QString> saveMergedMp3(QWidget*, const QString& proposed) override {
        proposedNames << proposed;
        return take(savedNames);
    }
    std::optional<QString> chooseFolder(QWidget*, const QString& initial) override {
        initialFolders << initial;
        return take(folders);
    }

    QStringList messages;
    QStringList shownOverDisabledWindow; // messages whose window took no input at the time
    bool answerYes = true;    // questions
    bool pressHelp = false;   // the Help button of a question, before the answer
    bool acceptOffers = false;
    std::deque<std::optional<QStringList>> movies;  // Add Files answers, in turn
    std::deque<std::optional<QString>> savedNames;  // Save As answers
    std::deque<std::optional<QString>> folders;     // Add Folder answers
    QStringList proposedNames, initialFolders;

private:
    void show(QWidget* owner, const QString& message) {
        messages << message;
        if (owner && !owner->window()->isEnabled())
            shownOverDisabledWindow << message;
    }
    template <typename T>
    static std::optional<T> take(std::deque<std::optional<T>>& answers) {
        std::optional<T> answer; // none left: as if the user cancelled
        if (!answers.empty()) {
            if (answers.front().has_value())
                answer.emplace(*answers.front());
            answers.pop_front();
        }
        return answer;
    }
};

// Points the program's settings at a folder of their own while it lives.
class ScopedSettingsFolder {
public:
    ScopedSettingsFolder() { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(folder_.path())); }
    const TempFolder& folder() const { return folder_; }

private:
    TempFolder folder_;
};

class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest() : home_(home.path()) { window = std::make_unique<MainWindow>(dialogs, settings); }
    // A message over a window that takes no input cannot be answered with the keyboard or seen
    // for what it is: every message comes once the work is over.
    void TearDown() override { EXPECT_EQ(dialogs.shownOverDisabledWindow, QStringList()); }

    // Writes a file into the test folder (creating folders on the way); returns its path.
    std::string put(const std::string& name, const Bytes& bytes) const;
    // Adds files as the Add Files prompt would hand them over.
    void addFiles(const std::vector<std::string>& paths);
    QStringList column(const SortableListView* list, int index) const;
    QStringList sourceColumn(int index) const { return column(window->sourceList(), index); }
    QStringList outputColumn(int index) const { return column(window->outputList(), index); }
    // The row of the source list whose File cell is `name`; -1 when none.
    int sourceRow(const QString& name) const;
    void selectSource(const QString& name);

    TempFolder folder; // the user's movies
    TempFolder home;
    ScopedSettingsFolder settingsFolder;
    ScopedRecordingLauncher launcher;
    ScriptedDialogs dialogs;
    Settings settings;
    std::unique_ptr<MainWindow> window;

private:
    ScopedHome home_;
};

} // namespace tovarel::testing
