// The questions and messages the program's windows show: message boxes titled "Tovarel" and the
// file and folder prompts. Tests put a scripted answerer in their place.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace tovarel {

class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual void information(QWidget* owner, const QString& text) = 0; // nothing to act on
    virtual void warning(QWidget* owner, const QString& text) = 0;     // a failure
    virtual bool question(QWidget* owner, const QString& text) = 0;    // Yes / No
    // Yes / No with a Help button, which runs `help` and asks again.
    virtual bool questionWithHelp(QWidget* owner, const QString& text, const std::function<void()>& help) = 0;
    // Yes / No after good news (information icon).
    virtual bool offer(QWidget* owner, const QString& text) = 0;
    // Add Files: several SWF and FLV files.
    virtual std::optional<QStringList> openMovies(QWidget* owner) = 0;
    // Save As: one name, the MP3 filter first, overwriting confirmed.
    virtual std::optional<QString> saveSound(QWidget* owner, const QString& proposedName) = 0;
    // Merge MP3: the name of the merged file, ".mp3" added when none is typed, overwriting confirmed.
    virtual std::optional<QString> saveMergedMp3(QWidget* owner, const QString& proposedName) = 0;
    // Add Folder: a folder ending in "/".
    virtual std::optional<QString> chooseFolder(QWidget* owner, const QString& initialFolder) = 0;
};

// The real dialogs of the desktop.
class SystemDialogs final : public Dialogs {
public:
    void information(QWidget* owner, const QString& text) override;
    void warning(QWidget* owner, const QString& text) override;
    bool question(QWidget* owner, const QString& text) override;
    bool questionWithHelp(QWidget* owner, const QString& text, const std::function<void()>& help) override;
    bool offer(QWidget* owner, const QString& text) override;
    std::optional<QStringList> openMovies(QWidget* owner) override;
    std::optional<QString> saveSound(QWidget* owner, const QString& proposedName) override;
    std::optional<QString> saveMergedMp3(QWidget* owner, const QString& proposedName) override;
    std::optional<QString> chooseFolder(QWidget* owner, const QString& initialFolder) override;
};

// Opens a file with the desktop's program for it (a web browser when it has none) and tells the
// user through `dialogs` when nothing could open it.
void openDocumentOrSay(Dialogs& dialogs, QWidget* owner, const QString& path);

} // namespace tovarel
