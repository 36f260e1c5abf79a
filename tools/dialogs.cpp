// The questions and messages the program's windows show.
#include "tools/dialogs.h"

#include "tools/shell.h"
#include "tools/wait_cursor.h"

#include <QMessageBox>

namespace tovarel {
namespace {

constexpr const char* kCaption = "Tovarel";

// One name from a save prompt that confirms overwriting; nothing when the user cancelled.
std::optional<QString> askSaveName(QWidget* owner, const QString& filter, const QString& proposedName, const QString& suffix) {
    FilePrompt prompt;
    prompt.owner = owner;
    prompt.open = false;
    prompt.filter = filter;
    prompt.proposedName = proposedName;
    prompt.defaultSuffix = suffix;
    const auto chosen = promptFileName(prompt);
    if (!chosen || chosen->isEmpty())
        return std::nullopt;
    return chosen->front();
}

} // namespace

void SystemDialogs::information(QWidget* owner, const QString& text) {
    const CursorScope pointer(Qt::ArrowCursor); // also when the caller shows the wait cursor
    QMessageBox::information(owner, kCaption, text);
}

void SystemDialogs::warning(QWidget* owner, const QString& text) {
    const CursorScope pointer(Qt::ArrowCursor); // also when the caller shows the wait cursor
    QMessageBox::warning(owner, kCaption, text);
}

bool SystemDialogs::question(QWidget* owner, const QString& text) {
    const CursorScope pointer(Qt::ArrowCursor); // also when the caller shows the wait cursor
    return QMessageBox::question(owner, kCaption, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool SystemDialogs::questionWithHelp(QWidget* owner, const QString& text, const std::function<void()>& help) {
    const CursorScope pointer(Qt::ArrowCursor); // also when the caller shows the wait cursor
    for (;;) {
        QMessageBox box(QMessageBox::Question, kCaption, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Help, owner);
        box.setWindowModality(Qt::WindowModal); // the help window it opens stays usable
        const int answer = box.exec();
        if (answer != QMessageBox::Help)
            return answer == QMessageBox::Yes;
        help(); // the question comes back after the help opened
    }
}

bool SystemDialogs::offer(QWidget* owner, const QString& text) {
    const CursorScope pointer(Qt::ArrowCursor); // also when the caller shows the wait cursor
    QMessageBox box(QMessageBox::Information, kCaption, text, QMessageBox::Yes | QMessageBox::No, owner);
    return box.exec() == QMessageBox::Yes;
}

std::optional<QStringList> SystemDialogs::openMovies(QWidget* owner) {
    const CursorScope pointer(Qt::ArrowCursor); // also when the caller shows the wait cursor
    FilePrompt prompt;
    prompt.owner = owner;
    prompt.open = true;
    prompt.filter = QObject::tr("SWF and FLV Files (*.swf *.SWF *.flv *.FLV);;SWF Files (*.swf *.SWF);;FLV Files (*.flv *.FLV)");
    return promptFileName(prompt);
}

std::optional<QString> SystemDialogs::saveSound(QWidget* owner, const QString& proposedName) {
    const CursorScope pointer(Qt::ArrowCursor); // also when the caller shows the wait cursor
    return askSaveName(owner, QObject::tr("MP3 File (*.mp3);;WAV File (*.wav);;All Files (*)"), proposedName, {});
}

std::optional<QString> SystemDialogs::saveMergedMp3(QWidget* owner, const QString& proposedName) {
    const CursorScope pointer(Qt::ArrowCursor); // also when the caller shows the wait cursor
    return askSaveName(owner, QObject::tr("MP3 File (*.mp3)"), proposedName, "mp3");
}

std::optional<QString> SystemDialogs::chooseFolder(QWidget* owner, const QString& initialFolder) {
    const CursorScope pointer(Qt::ArrowCursor); // also when the caller shows the wait cursor
    return browseForFolder(owner, QObject::tr("Please choose a folder:"), initialFolder);
}

void openDocumentOrSay(Dialogs& dialogs, QWidget* owner, const QString& path) {
    int result = 0;
    {
        WaitCursor wait;
        result = openDocument(path);
    }
    if (result <= 32)
        dialogs.warning(owner, openFailureText(path, result));
}

} // namespace tovarel
