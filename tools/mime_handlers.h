// Which installed application the desktop starts for a file type or an address, found the way
// freedesktop desktops find it (mimeapps.list, mimeinfo.cache and the .desktop files).
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace tovarel {

// Where the desktop keeps its settings and applications, as the XDG base directory rules give them.
struct XdgPlaces {
    QString configHome;     // $XDG_CONFIG_HOME or ~/.config
    QStringList configDirs; // $XDG_CONFIG_DIRS or /etc/xdg
    QString dataHome;       // $XDG_DATA_HOME or ~/.local/share
    QStringList dataDirs;   // $XDG_DATA_DIRS or /usr/local/share:/usr/share
    QStringList desktops;   // $XDG_CURRENT_DESKTOP split at ':', lower-cased

    // The places of this session; unset, empty or relative settings give the defaults above.
    static XdgPlaces fromEnvironment();
};

// The desktop file id ("vlc.desktop") of the application the desktop starts for `mimeType`
// (also "x-scheme-handler/https" and the like); empty when no installed application takes it.
// Only the folders in `places` are read; empty folder names are skipped.
QString defaultApplication(const QString& mimeType, const XdgPlaces& places);

// The same for a local file (its type from its name and content) or an address (its scheme);
// convenience over the two functions above. Empty for an address without a scheme.
QString defaultApplicationForUrl(const QUrl& url, const XdgPlaces& places);

} // namespace tovarel
