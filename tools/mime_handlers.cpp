// Finds the application a freedesktop desktop starts for a MIME type or an address.
#include "tools/mime_handlers.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QMimeType>
#include <QStandardPaths>

#include <vector>

namespace tovarel {
namespace {

// A broken or hostile file must not eat memory: only its first MiB is read, and lines longer
// than a few KiB are skipped (the longest lines of a real mimeinfo.cache stay far below that).
constexpr qint64 kMaxFileBytes = 1024 * 1024;
constexpr qsizetype kMaxLineBytes = 8 * 1024;
// A desktop file id names a file below an applications folder; longer ones name nothing real.
constexpr qsizetype kMaxIdLength = 1024;
constexpr int kMaxSubfolderDepth = 16;

// key -> value of one group. As in GLib's key files, the last occurrence of a key in a group wins,
// and a group that appears twice in a file is one group.
using KeyGroup = QHash<QString, QString>;
using KeyFile = QHash<QString, KeyGroup>;

// The first kMaxFileBytes of a regular file; nothing for folders, pipes and devices (which could
// block or never end) and for files that cannot be read. A last line cut off by the cap is dropped.
QByteArray readCapped(const QString& path) {
    if (!QFileInfo(path).isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.read(kMaxFileBytes);
    if (!file.atEnd())
        bytes.truncate(bytes.lastIndexOf('\n') + 1);
    return bytes;
}

// The groups named in `groups` of an ini-style file: "[Group]" headers, "key=value" lines and '#'
// comments, whitespace around each line, key and value dropped (so CRLF line ends do no harm).
// Keys are lower-cased when `foldKeyCase` is set (MIME type names ignore case).
KeyFile readKeyFile(const QString& path, const QStringList& groups, bool foldKeyCase) {
    KeyFile result;
    const QByteArray bytes = readCapped(path);
    QString group; // empty while in a group nobody asked for
    qsizetype start = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0; // a UTF-8 byte order mark
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        const QByteArrayView raw(bytes.constData() + start, end - start);
        start = end + 1;
        const QByteArrayView line = raw.trimmed();
        if (line.isEmpty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            group.clear();
            // An over-long header still ends the group before it.
            if (raw.size() <= kMaxLineBytes && line.back() == ']') {
                const QString name = QString::fromUtf8(line.sliced(1, line.size() - 2)).trimmed();
                if (groups.contains(name))
                    group = name;
            }
            continue;
        }
        if (group.isEmpty() || raw.size() > kMaxLineBytes)
            continue;
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0)
            continue;
        QString key = QString::fromUtf8(line.first(equals)).trimmed();
        if (key.isEmpty())
            continue;
        if (foldKeyCase)
            key = key.toLower();
        result[group].insert(key, QString::fromUtf8(line.sliced(equals + 1)).trimmed());
    }
    return result;
}

// The desktop file ids of a "a.desktop;b.desktop;" value, in order, without repeats.
QStringList idList(const QString& value) {
    QStringList ids;
    for (const QString& part : value.split(u';', Qt::SkipEmptyParts)) {
        const QString id = part.trimmed();
        if (!id.isEmpty() && !ids.contains(id))
            ids.append(id);
    }
    return ids;
}

// The ids listed for any of `names` in `group`, the first name's first.
QStringList idsFor(const KeyGroup& group, const QStringList& names) {
    QStringList ids;
    for (const QString& name : names) {
        const auto value = group.constFind(name);
        if (value != group.cend())
            ids += idList(*value);
    }
    return ids;
}

// The file that desktop file id `id` names below applications folder `folder`: "sub-foo.desktop"
// is "sub-foo.desktop" itself or, where a '-' stands for a subfolder, "sub/foo.desktop".
// Empty when there is none.
QString findDesktopFile(const QString& folder, QStringView id, int depth) {
    const QString direct = folder + u'/' + id.toString();
    const QFileInfo info(direct);
    if (info.exists() && !info.isDir())
        return direct;
    if (depth >= kMaxSubfolderDepth)
        return {};
    for (qsizetype dash = id.indexOf(u'-'); dash >= 0; dash = id.indexOf(u'-', dash + 1)) {
        const QStringView subfolder = id.first(dash);
        if (subfolder.isEmpty() || subfolder == u"." || subfolder == u"..")
            continue;
        const QString subfolderPath = folder + u'/' + subfolder.toString();
        if (!QFileInfo(subfolderPath).isDir())
            continue;
        QString found = findDesktopFile(subfolderPath, id.sliced(dash + 1), depth + 1);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

// Whether the .desktop file at `path` is an application the desktop would start: it has a
// [Desktop Entry] that is not Hidden, is of Type Application when it gives one, and the program
// its TryExec names exists.
bool isStartableEntry(const QString& path) {
    const QString groupName = QStringLiteral("Desktop Entry");
    const KeyFile file = readKeyFile(path, {groupName}, false);
    const auto entry = file.constFind(groupName);
    if (entry == file.cend())
        return false;
    const QString hidden = entry->value(QStringLiteral("Hidden"));
    if (hidden == QLatin1String("true") || hidden == QLatin1String("1"))
        return false;
    const QString type = entry->value(QStringLiteral("Type"));
    if (!type.isEmpty() && type != QLatin1String("Application"))
        return false;
    const QString tryExec = entry->value(QStringLiteral("TryExec"));
    return tryExec.isEmpty() || !QStandardPaths::findExecutable(tryExec).isEmpty();
}

bool isPlausibleId(const QString& id) {
    return id.size() <= kMaxIdLength && id.endsWith(QLatin1String(".desktop")) && !id.contains(u'/')
           && !id.contains(QChar(0));
}

// A mimeapps.list file, keys lower-cased.
struct AssociationList {
    KeyGroup defaults;
    KeyGroup added;
    KeyGroup removed;
    int folder; // the folder's place in the search order
};

// A mimeinfo.cache file, keys lower-cased.
struct AssociationCache {
    KeyGroup entries;
    int folder;
};

// The association files of one set of places, read once, and the answers about installed ids.
class HandlerLookup {
public:
    explicit HandlerLookup(const XdgPlaces& places) {
        int folder = 0;
        const auto readListsIn = [&](const QString& path) {
            if (path.isEmpty())
                return;
            // The desktop-specific lists come before the plain one of the same folder.
            for (const QString& desktop : places.desktops) {
                if (!desktop.isEmpty() && !desktop.contains(u'/'))
                    readList(path + u'/' + desktop.toLower() + QLatin1String("-mimeapps.list"), folder);
            }
            readList(path + QLatin1String("/mimeapps.list"), folder);
            ++folder;
        };
        readListsIn(places.configHome);
        for (const QString& path : places.configDirs)
            readListsIn(path);

        QStringList dataFolders{places.dataHome};
        dataFolders += places.dataDirs;
        for (const QString& path : dataFolders) {
            if (path.isEmpty())
                continue;
            const QString applications = path + QLatin1String("/applications");
            applicationFolders_.append(applications);
            caches_.push_back({readKeyFile(applications + QLatin1String("/mimeinfo.cache"),
                                           {QStringLiteral("MIME Cache")}, true)
                                   .value(QStringLiteral("MIME Cache")),
                               folder});
            readListsIn(applications);
        }
    }

    // The application for one type known by `names` (its name and aliases, lower-cased): the
    // first installed default of the earliest list that has one, else the first installed one
    // of the Added Associations (lists in order), then of the caches (folders in order).
    // A removal hides an id from the lists after its own and from the caches of its folder and
    // the folders after it; it never hides a default of its own list or of an earlier one.
    QString find(const QStringList& names) {
        QHash<QString, int> removedInList;   // id -> first list that removes it
        QHash<QString, int> removedInFolder; // id -> first folder whose list removes it
        for (int list = 0; list < int(lists_.size()); ++list) {
            for (const QString& id : idsFor(lists_[list].removed, names)) {
                if (!removedInList.contains(id))
                    removedInList.insert(id, list);
                if (!removedInFolder.contains(id))
                    removedInFolder.insert(id, lists_[list].folder);
            }
        }
        const auto removedBefore = [&](const QString& id, int list) {
            const auto removal = removedInList.constFind(id);
            return removal != removedInList.cend() && *removal < list;
        };

        for (int list = 0; list < int(lists_.size()); ++list) {
            for (const QString& id : idsFor(lists_[list].defaults, names)) {
                if (!removedBefore(id, list) && isInstalled(id))
                    return id;
            }
        }
        for (int list = 0; list < int(lists_.size()); ++list) {
            for (const QString& id : idsFor(lists_[list].added, names)) {
                if (!removedBefore(id, list) && isInstalled(id))
                    return id;
            }
        }
        for (const AssociationCache& cache : caches_) {
            for (const QString& id : idsFor(cache.entries, names)) {
                const auto removal = removedInFolder.constFind(id);
                const bool removed = removal != removedInFolder.cend() && *removal <= cache.folder;
                if (!removed && isInstalled(id))
                    return id;
            }
        }
        return {};
    }

private:
    void readList(const QString& path, int folder) {
        const QString defaults = QStringLiteral("Default Applications");
        const QString added = QStringLiteral("Added Associations");
        const QString removed = QStringLiteral("Removed Associations");
        const KeyFile file = readKeyFile(path, {defaults, added, removed}, true);
        if (!file.isEmpty())
            lists_.push_back({file.value(defaults), file.value(added), file.value(removed), folder});
    }

    // The first applications folder that has a file for `id` decides: a hidden or unusable entry
    // there hides the same id in later folders.
    bool isInstalled(const QString& id) {
        const auto known = installed_.constFind(id);
        if (known != installed_.cend())
            return *known;
        bool installed = false;
        if (isPlausibleId(id)) {
            for (const QString& folder : applicationFolders_) {
                const QString path = findDesktopFile(folder, id, 0);
                if (!path.isEmpty()) {
                    installed = isStartableEntry(path);
                    break;
                }
            }
        }
        installed_.insert(id, installed);
        return installed;
    }

    QStringList applicationFolders_;
    std::vector<AssociationList> lists_; // in search order, earlier wins
    std::vector<AssociationCache> caches_;
    QHash<QString, bool> installed_;
};

// The lower-cased names of `type`: its own, then its aliases.
QStringList namesOf(const QMimeType& type) {
    QStringList names{type.name().toLower()};
    for (const QString& alias : type.aliases()) {
        const QString name = alias.toLower();
        if (!names.contains(name))
            names.append(name);
    }
    return names;
}

// The types to look up for `mimeType`, most specific first, each with its aliases: the type, then
// its ancestors. application/octet-stream is left out, and so is text/plain unless the type is
// text itself: a hex viewer or a text editor is no program for a sound or a movie.
QList<QStringList> typeLevels(const QString& mimeType) {
    const QString name = mimeType.trimmed();
    if (name.isEmpty())
        return {};
    const QString lowered = name.toLower();
    if (lowered.startsWith(QLatin1String("x-scheme-handler/")))
        return {{lowered}};
    const QMimeDatabase database;
    QMimeType type = database.mimeTypeForName(name);
    if (!type.isValid())
        type = database.mimeTypeForName(lowered);
    if (!type.isValid())
        return {{lowered}};

    QList<QStringList> levels{namesOf(type)};
    const bool isText = type.name().startsWith(QLatin1String("text/"), Qt::CaseInsensitive);
    for (const QString& ancestor : type.allAncestors()) {
        if (ancestor == QLatin1String("application/octet-stream"))
            continue;
        if (ancestor == QLatin1String("text/plain") && !isText)
            continue;
        const QMimeType parent = database.mimeTypeForName(ancestor);
        levels.append(parent.isValid() ? namesOf(parent) : QStringList{ancestor.toLower()});
    }
    return levels;
}

// The type the desktop goes by for `url`: a local file's from its name and content, a folder's,
// or "x-scheme-handler/<scheme>" for an address. Empty without a scheme.
QString mimeTypeForUrl(const QUrl& url) {
    if (url.isLocalFile()) {
        const QString path = url.toLocalFile();
        if (QFileInfo(path).isDir())
            return QStringLiteral("inode/directory");
        return QMimeDatabase().mimeTypeForFile(path).name();
    }
    const QString scheme = url.scheme().toLower();
    return scheme.isEmpty() ? QString() : QLatin1String("x-scheme-handler/") + scheme;
}

QString absolutePathOr(const char* variable, const QString& fallback) {
    const QString path = qEnvironmentVariable(variable);
    return path.startsWith(u'/') ? path : fallback;
}

// The absolute folders of a ':'-separated list; `fallback` when it names none.
QStringList absolutePathsOr(const char* variable, const QStringList& fallback) {
    QStringList paths;
    for (const QString& path : qEnvironmentVariable(variable).split(u':', Qt::SkipEmptyParts)) {
        if (path.startsWith(u'/'))
            paths.append(path);
    }
    return paths.isEmpty() ? fallback : paths;
}

} // namespace

XdgPlaces XdgPlaces::fromEnvironment() {
    const QString home = QDir::homePath();
    XdgPlaces places;
    places.configHome = absolutePathOr("XDG_CONFIG_HOME", home + QLatin1String("/.config"));
    places.configDirs = absolutePathsOr("XDG_CONFIG_DIRS", {QStringLiteral("/etc/xdg")});
    places.dataHome = absolutePathOr("XDG_DATA_HOME", home + QLatin1String("/.local/share"));
    places.dataDirs =
        absolutePathsOr("XDG_DATA_DIRS", {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")});
    for (const QString& desktop : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts))
        places.desktops.append(desktop.toLower());
    return places;
}

QString defaultApplication(const QString& mimeType, const XdgPlaces& places) {
    const QList<QStringList> levels = typeLevels(mimeType);
    if (levels.isEmpty())
        return {};
    HandlerLookup lookup(places);
    for (const QStringList& names : levels) {
        QString id = lookup.find(names);
        if (!id.isEmpty())
            return id;
    }
    return {};
}

QString defaultApplicationForUrl(const QUrl& url, const XdgPlaces& places) {
    return defaultApplication(mimeTypeForUrl(url), places);
}

} // namespace tovarel
