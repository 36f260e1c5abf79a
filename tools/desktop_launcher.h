// What the desktop itself does for the program: open a file or address with the user's program
// for it, show files in the file manager, start the web browser. Tests put a recorder in its place.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace tovarel {

class DesktopLauncher {
public:
    virtual ~DesktopLauncher() = default;
    // The desktop's default handler for a file, a web address or a "mailto:" address.
    virtual bool openUrl(const QUrl& url) = 0;
    // The freedesktop file manager's ShowItems call (file:// URIs); false when none answers.
    virtual bool showItems(const QStringList& uris) = 0;
    // The default web browser with a target.
    virtual bool openInWebBrowser(const QString& target) = 0;
};

// The launcher in use: the desktop's own unless a test set another.
DesktopLauncher& desktopLauncher();
// Puts `launcher` in place (null restores the desktop's own); for tests.
void setDesktopLauncherForTesting(DesktopLauncher* launcher);

} // namespace tovarel
