// What the desktop itself does for the program: open a file or address with the user's program
// for it, show files in the file manager, start the web browser. Tests put a recorder in its place.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace tovarel {

// How the file manager answered a request to show files.
enum class ShowItemsResult {
    Shown,
    NoFileManager, // none is running or can be started: open the folder instead
    NoAnswer,      // it did not answer in time; it may still show them, so nothing else is opened
};

class DesktopLauncher {
public:
    virtual ~DesktopLauncher() = default;
    // The desktop's program for a file, a web address or a "mailto:" address; false when the
    // desktop has none (so that the program can say so instead of doing nothing).
    virtual bool openUrl(const QUrl& url) = 0;
    // The freedesktop file manager's ShowItems call (file:// URIs). Never waits: `done` runs once
    // the file manager has answered, from the event loop.
    virtual void showItems(const QStringList& uris, std::function<void(ShowItemsResult)> done) = 0;
    // A web browser with a target; false when there is none.
    virtual bool openInWebBrowser(const QString& target) = 0;
};

// The launcher in use: the desktop's own unless a test set another.
DesktopLauncher& desktopLauncher();
// Puts `launcher` in place (null restores the desktop's own); for tests.
void setDesktopLauncherForTesting(DesktopLauncher* launcher);

} // namespace tovarel
