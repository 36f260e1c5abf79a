// Hand-offs to the desktop shell and simple questions to it: show a file in the file manager,
// open a document or address, keep the window alive during long work, ask for files or a folder.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace tovarel {

// Result codes of openDocument: above 32 means opened; the others are the shell's failure codes,
// for which the hyperlink label has its texts.
inline constexpr int kOpenSucceeded = 42;
inline constexpr int kOpenFileNotFound = 2;
inline constexpr int kOpenPathNotFound = 3;
inline constexpr int kOpenNoAssociation = 31;

// Shows the file selected in the file manager (the freedesktop ShowItems call) without waiting
// for it; when there is no file manager, opens its folder instead, and when nothing opens that
// either, calls `nothingOpened` (from the event loop, maybe after this returned).
void showInFileBrowser(const QString& path, std::function<void()> nothingOpened = {});

// Opens a file, a web address or a "mailto:" address with the user's program for it; a local
// file or a web address that nothing opens goes to a web browser. Returns a code above 32 on
// success, kOpenNoAssociation when the desktop has nothing that opens it.
int openDocument(const QString& target);

// What to tell the user when openDocument(target) gave `code` (not a success).
QString openFailureText(const QString& target, int code);

// Handles every pending event of the program and returns at once; always 0.
int pumpMessages();

// What the Add Files, Save As and Merge MP3 prompts ask.
struct FilePrompt {
    QWidget* owner = nullptr;
    bool open = true;        // open (several files) or save (one name, overwrite confirmed)
    QString filter;          // "SWF and FLV Files (*.swf *.flv);;SWF Files (*.swf)" and so on
    QString proposedName;    // save: the name offered
    QString defaultSuffix;   // save: added when the user types none
};

// The name a prompt starts with: the proposed one, or none when its folder does not exist.
QString initialPromptName(const QString& proposedName);

// The extension a name filter's first pattern gives ("mp3" for "MP3 File (*.mp3)"); empty for
// a filter without one ("All Files (*)").
QString filterSuffix(const QString& filter);
// The filter of `filters` ("a;;b" form) whose extension `name` has; the first when none matches.
QString filterForName(const QString& filters, const QString& name);

// Shows the prompt; the chosen paths, or nothing when the user cancelled. A save prompt starts
// at the filter of the proposed name, and a name typed without an extension gets the one of the
// filter chosen at the time (the default suffix for a filter without one).
std::optional<QStringList> promptFileName(const FilePrompt& prompt);

// The folder a chooser opens at: the initial folder without a trailing "/" (the root stays "/").
QString folderForChooser(const QString& initialFolder);
// Asks for a folder ("Please choose a folder:"); the chosen folder ends in "/".
std::optional<QString> browseForFolder(QWidget* owner, const QString& title, const QString& initialFolder);

// The folder of the running program, ending in "/".
QString moduleFolder();

} // namespace tovarel
