// The questions and messages the main window shows.
#include "app/dialogs.h"

#include "tools/shell.h"

#include <QMessageBox>

namespace tovarel {
namespace {

// This is the title of every message box shown here.
constexpr const char* kCaption = "Tovarel";

} // namespace

void SystemDialogs::information(QWidget* owner, const QString& text) { QMessageBox::information(owner, kCaption, text); }

void SystemDialogs::warning(QWidget* owner, const QString& text) { QMessageBox::warning(owner, kCaption, text); }

bool SystemDialogs::question(QWidget* owner, const QString& text) {
    // Only Yes gives true. No, or any other way the box is dismissed, gives false.
    return QMessageBox::question(owner, kCaption, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

// Lower- and upper-case patterns are both listed so that the filters still match on case-sensitive
// file systems. The result is returned just as promptFileName gives it.
std::optional<QStringList> SystemDialogs::openMovies(QWidget* owner) {
    FilePrompt prompt;
    prompt.owner = owner;
    prompt.open = true;
    prompt.filter = QObject::tr("SWF and FLV Files (*.swf *.SWF *.flv *.FLV);;SWF Files (*.swf *.SWF);;FLV Files (*.flv *.FLV)");
    return promptFileName(prompt);
}

// A missing result and an empty list both become nullopt. Only the first chosen name is used.
std::optional<QString> SystemDialogs::saveSound(QWidget* owner, const QString& proposedName) {
    FilePrompt prompt;
    prompt.owner = owner;
    prompt.open = false;
    prompt.filter = QObject::tr("MP3 File (*.mp3);;WAV File (*.wav);;All Files (*)");
    prompt.proposedName = proposedName;
    const auto chosen = promptFileName(prompt);
    if (!chosen || chosen->isEmpty())
        return std::nullopt;
    return chosen->front();
}

// The choice is passed on unchanged from browseForFolder.
std::optional<QString> SystemDialogs::chooseFolder(QWidget* owner, const QString& initialFolder) {
    return browseForFolder(owner, QObject::tr("Please choose a folder:"), initialFolder);
}

} // namespace tovarel
