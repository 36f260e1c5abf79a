// Hand-offs to the desktop shell and simple questions to it.
#include "tools/shell.h"

#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/user_folders.h"
#include "tools/desktop_launcher.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace tovarel {
namespace {

bool isAddress(const QString& target) {
    static const QStringList schemes = {"http:", "https:", "mailto:", "ftp:", "file:"};
    for (const QString& scheme : schemes)
        if (target.startsWith(scheme, Qt::CaseInsensitive))
            return true;
    return false;
}

// Works on its own copy of the folder. An empty folder becomes "/".
QString withTrailingSlash(QString folder) {
    if (!folder.endsWith('/'))
        folder += '/';
    return folder;
}

} // namespace

// The path and callback are captured by value because the result can arrive from the event loop
// after this function has returned.
void showInFileBrowser(const QString& path, std::function<void()> nothingOpened) {
    desktopLauncher().showItems({QUrl::fromLocalFile(path).toString()}, [path, nothingOpened](ShowItemsResult result) {
        // A file manager that did not answer in time may still show the file: a second window
        // for its folder would only get in the way.
        if (result != ShowItemsResult::NoFileManager)
            return;
        // A bare name such as "song.mp3" has no folder part, so the current folder "." is opened
        // instead.
        const std::string folder(platform::folderPart(path.toStdString()));
        if (!desktopLauncher().openUrl(QUrl::fromLocalFile(QString::fromStdString(folder.empty() ? "." : folder))) && nothingOpened)
            nothingOpened();
    });
}

// Addresses are tried first. For local paths, existence is checked before any launcher call, so a
// missing file never reaches the desktop.
int openDocument(const QString& target) {
    DesktopLauncher& launcher = desktopLauncher();
    if (isAddress(target)) {
        if (launcher.openUrl(QUrl(target)))
            return kOpenSucceeded;
        // Only http and https get the browser fallback. A "mailto:" or "ftp:" address that nothing
        // opens gives kOpenNoAssociation.
        const bool web = target.startsWith("http:", Qt::CaseInsensitive) || target.startsWith("https:", Qt::CaseInsensitive);
        return web && launcher.openInWebBrowser(target) ? kOpenSucceeded : kOpenNoAssociation;
    }
    const std::string path = target.toStdString();
    if (!platform::fileExists(path)) {
        const std::string folder(platform::folderPart(path));
        // "/gone/a.mp3" with no /gone folder gives kOpenPathNotFound (3). A missing "/tmp/a.mp3",
        // or a missing bare name, gives kOpenFileNotFound (2).
        return folder.empty() || platform::directoryExists(folder) ? kOpenFileNotFound : kOpenPathNotFound;
    }
    if (launcher.openUrl(QUrl::fromLocalFile(target)))
        return kOpenSucceeded;
    // A local file with no associated program is handed to the web browser as a last try.
    return launcher.openInWebBrowser(target) ? kOpenSucceeded : kOpenNoAssociation;
}

QString openFailureText(const QString& target, int code) {
    // Both not-found codes share one text. Every other code, including kOpenSucceeded, gets the
    // no-program text.
    switch (code) {
    case kOpenFileNotFound:
    case kOpenPathNotFound: return QCoreApplication::translate("tovarel", "File '%1' doesn't exist.").arg(target);
    default: return QCoreApplication::translate("tovarel", "No program on this desktop opens '%1'.").arg(target);
    }
}

int pumpMessages() {
    QCoreApplication::processEvents();
    return 0;
}

// "/gone/x.mp3" with no /gone folder gives an empty name, so the dialog opens at its own default.
// A name without a folder part is kept as it is.
QString initialPromptName(const QString& proposedName) {
    const std::string folder(platform::folderPart(proposedName.toStdString()));
    if (!folder.empty() && !platform::directoryExists(folder))
        return {};
    return proposedName;
}

std::optional<QStringList> promptFileName(const FilePrompt& prompt) {
    QStringList chosen;
    if (prompt.open) {
        // Cancelling returns an empty list, which the check at the end turns into nullopt.
        chosen = QFileDialog::getOpenFileNames(prompt.owner, QString(), QString(), prompt.filter);
    } else {
        QFileDialog dialog(prompt.owner, QString(), QString(), prompt.filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The prompt and the dialog both live until this function returns, so the reference
        // capture holds for every filterSelected call during exec.
        const auto suffixFor = [&prompt](const QString& filter) {
            const QString suffix = filterSuffix(filter);
            return suffix.isEmpty() ? prompt.defaultSuffix : suffix;
        };
        // The starting filter matches the proposed name's extension, so the filter and the default
        // suffix agree from the first moment.
        const QString firstFilter = filterForName(prompt.filter, prompt.proposedName);
        dialog.selectNameFilter(firstFilter);
        dialog.setDefaultSuffix(suffixFor(firstFilter));
        // Switching to "MP3 File (*.mp3)" while the dialog is open makes a typed "song" save as
        // "song.mp3".
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog, suffixFor](const QString& filter) { dialog.setDefaultSuffix(suffixFor(filter)); });
        // The option is cleared explicitly, so the dialog asks before replacing an existing file.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
        const QString start = initialPromptName(prompt.proposedName);
        if (!start.isEmpty())
            dialog.selectFile(start);
        if (dialog.exec() == QDialog::Accepted)
            chosen = dialog.selectedFiles();
    }
    // A cancelled dialog, or an accepted one with no files, gives nullopt rather than an empty
    // list.
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

QString filterSuffix(const QString& filter) {
    // For "(*.swf *.flv)" this captures "swf". After "(" and optional spaces it needs "*.",
    // letters or digits, then a space, ";" or ")", so "(*)" and "(*.tar.gz)" both give no match.
    static const QRegularExpression firstPattern(QStringLiteral(R"(\(\s*\*\.([A-Za-z0-9]+)[\s;)])"));
    const QRegularExpressionMatch match = firstPattern.match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString filterForName(const QString& filters, const QString& name) {
    // Empty pieces such as those in "a;;;;b" are dropped. An empty filter string gives an empty
    // list, and value(0) below then returns an empty QString.
    const QStringList list = filters.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    // suffix() is the text after the last dot: "a.tar.gz" gives "gz", and a name without a dot
    // gives "".
    const QString extension = QFileInfo(name).suffix();
    for (const QString& filter : list) {
        const QString suffix = filterSuffix(filter);
        if (!suffix.isEmpty() && suffix.compare(extension, Qt::CaseInsensitive) == 0)
            return filter;
    }
    return list.value(0);
}

QString folderForChooser(const QString& initialFolder) {
    QString folder = initialFolder;
    // "/music//" becomes "/music". "/" stays "/" because of the size check, and "" stays "".
    while (folder.size() > 1 && folder.endsWith('/'))
        folder.chop(1);
    return folder;
}

std::optional<QString> browseForFolder(QWidget* owner, const QString& title, const QString& initialFolder) {
    const QString chosen = QFileDialog::getExistingDirectory(owner, title, folderForChooser(initialFolder));
    if (chosen.isEmpty())
        return std::nullopt;
    // The trailing slash lets callers append a file name directly.
    return withTrailingSlash(chosen);
}

// Empty when the program folder cannot be determined.
QString moduleFolder() { return QString::fromStdString(platform::programFolder().value_or(std::string())); }

} // namespace tovarel
