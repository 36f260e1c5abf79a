// Tests of the lookup of the desktop's application for a type or an address, on desktops laid out
// in temporary folders.
#include "tools/mime_handlers.h"

#include "tests/gui/environment_guard.h"

#include <QByteArray>
#include <QDir>
#include <QMimeDatabase>
#include <QMimeType>
#include <QUrl>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tovarel {
namespace {

namespace fs = std::filesystem;
using testing::EnvironmentGuard;

// A new folder under the system's temporary folder, removed with all it holds at the end.
class TempFolder {
public:
    // mkdtemp replaces the X characters in place and makes the folder; if it fails, path_ stays
    // empty and the destructor removes nothing.
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "tovarel-mime-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            path_ = pattern;
    }
    // The error_code overload keeps remove_all from throwing inside a destructor.
    ~TempFolder() {
        std::error_code ignored;
        if (!path_.empty())
            fs::remove_all(path_, ignored);
    }
    // Not copyable, since two copies would both remove the same folder.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// A plain application entry that the tests below count as installed; cases append lines to it to
// make it hidden or unusable.
const char* const kApplication = "[Desktop Entry]\nType=Application\nName=Player\nExec=player %U\n";

// A desktop whose places all lie in a temporary folder. Short names for its folders:
//   config/ ($XDG_CONFIG_HOME), xdg/ and xdg2/ ($XDG_CONFIG_DIRS),
//   home/ ($XDG_DATA_HOME), local/ and share/ ($XDG_DATA_DIRS); current desktops "kde" then "gnome".
class FakeDesktop {
public:
    // Maps the short folder names onto the lookup's places; inside configDirs and dataDirs the
    // order is a priority order, xdg before xdg2 and local before share.
    XdgPlaces places() const {
        XdgPlaces places;
        places.configHome = at("config");
        places.configDirs = {at("xdg"), at("xdg2")};
        places.dataHome = at("home");
        places.dataDirs = {at("local"), at("share")};
        places.desktops = {QStringLiteral("kde"), QStringLiteral("gnome")};
        return places;
    }

    // `at` gives a QString for the lookup and for Qt calls, `path` an fs::path for the file
    // system.
    QString at(const std::string& relative) const { return QString::fromStdString((root_.path() / relative).string()); }
    fs::path path(const std::string& relative) const { return root_.path() / relative; }

    // Creates any missing parent folders; binary mode writes CRLF and other bytes exactly as
    // given.
    void write(const std::string& relative, const std::string& bytes) const {
        const fs::path file = path(relative);
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }

    // Installs a plain application entry, e.g. "share/applications/player.desktop".
    void install(const std::string& relative) const { write(relative, kApplication); }

    // The default application for `type` on this desktop.
    std::string defaultFor(const char* type) const {
        // Looks up `type` with this desktop's places rather than the user's real folders.
        return defaultApplication(QString::fromUtf8(type), places()).toStdString();
    }

private:
    // Each FakeDesktop owns a fresh folder that is removed with the object, so cases never see
    // each other's files.
    TempFolder root_;
};

// One arrangement of files and the application it must give for a type.
struct LookupCase {
    // Label that SCOPED_TRACE attaches to a failing check.
    const char* what;
    // Pairs of relative path and file content, written before the lookup.
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> installed; // entries in share/applications
    const char* type;
    // The expected desktop id, or "" when no application must be found.
    const char* expected;
};

// Each case gets its own desktop, built from nothing but its files and installed ids.
void runLookupCases(const std::vector<LookupCase>& cases) {
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.what);
        const FakeDesktop desktop;
        for (const auto& [relative, bytes] : c.files)
            desktop.write(relative, bytes);
        for (const std::string& id : c.installed)
            desktop.install("share/applications/" + id);
        EXPECT_EQ(desktop.defaultFor(c.type), c.expected);
    }
}

// Each helper puts lines under one group header and ends with a newline, so two results can be
// joined into one file holding two groups.
std::string defaults(const std::string& lines) { return "[Default Applications]\n" + lines + "\n"; }
std::string added(const std::string& lines) { return "[Added Associations]\n" + lines + "\n"; }
std::string removed(const std::string& lines) { return "[Removed Associations]\n" + lines + "\n"; }
std::string cache(const std::string& lines) { return "[MIME Cache]\n" + lines + "\n"; }

// The order these cases show: the first current desktop's list, then the next desktop's, then the
// plain list in config home, then the config dirs, then each data folder's
// applications/mimeapps.list in turn; defaults from all lists come before added associations,
// those before mimeinfo.cache, and the user's cache before the system's.
TEST(MimeHandlers, SourcesAreConsultedInPriorityOrder) {
    // Only ids in `installed` exist as entries; a listed id that is not installed, like
    // gone.desktop, gives way to the next one on its line, then to later lists, before the cache.
    runLookupCases({
        {"a default in the user's list beats the cache",
         {{"config/mimeapps.list", defaults("audio/mpeg=mine.desktop;")},
          {"share/applications/mimeinfo.cache", cache("audio/mpeg=cached.desktop;")}},
         {"mine.desktop", "cached.desktop"},
         "audio/mpeg",
         "mine.desktop"},
        {"the current desktop's list beats the plain list",
         {{"config/mimeapps.list", defaults("audio/mpeg=plain.desktop;")},
          {"config/kde-mimeapps.list", defaults("audio/mpeg=kde.desktop;")}},
         {"plain.desktop", "kde.desktop"},
         "audio/mpeg",
         "kde.desktop"},
        {"the first current desktop beats the second",
         {{"config/gnome-mimeapps.list", defaults("audio/mpeg=gnome.desktop;")},
          {"config/kde-mimeapps.list", defaults("audio/mpeg=kde.desktop;")}},
         {"gnome.desktop", "kde.desktop"},
         "audio/mpeg",
         "kde.desktop"},
        {"the list of a desktop not running is not read",
         {{"config/xfce-mimeapps.list", defaults("audio/mpeg=xfce.desktop;")},
          {"share/applications/mimeinfo.cache", cache("audio/mpeg=cached.desktop;")}},
         {"xfce.desktop", "cached.desktop"},
         "audio/mpeg",
         "cached.desktop"},
        {"the user's config beats the system's",
         {{"xdg/mimeapps.list", defaults("audio/mpeg=system.desktop;")},
          {"config/mimeapps.list", defaults("audio/mpeg=user.desktop;")}},
         {"system.desktop", "user.desktop"},
         "audio/mpeg",
         "user.desktop"},
        {"every config folder beats the data folders",
         {{"home/applications/mimeapps.list", defaults("audio/mpeg=data.desktop;")},
          {"xdg2/mimeapps.list", defaults("audio/mpeg=config.desktop;")}},
         {"data.desktop", "config.desktop"},
         "audio/mpeg",
         "config.desktop"},
        {"an earlier data folder's list beats a later one's",
         {{"share/applications/mimeapps.list", defaults("audio/mpeg=later.desktop;")},
          {"local/applications/mimeapps.list", defaults("audio/mpeg=earlier.desktop;")}},
         {"later.desktop", "earlier.desktop"},
         "audio/mpeg",
         "earlier.desktop"},
        {"a default that is not installed gives way to the next one on its line",
         {{"config/mimeapps.list", defaults("audio/mpeg=gone.desktop;there.desktop;")}},
         {"there.desktop"},
         "audio/mpeg",
         "there.desktop"},
        {"a default that is not installed gives way to a later list before the cache",
         {{"config/mimeapps.list", defaults("audio/mpeg=gone.desktop;")},
          {"xdg/mimeapps.list", defaults("audio/mpeg=system.desktop;")},
          {"share/applications/mimeinfo.cache", cache("audio/mpeg=cached.desktop;")}},
         {"system.desktop", "cached.desktop"},
         "audio/mpeg",
         "system.desktop"},
        {"a default in any list beats an added association of an earlier list",
         {{"config/mimeapps.list", added("audio/mpeg=added.desktop;")},
          {"share/applications/mimeapps.list", defaults("audio/mpeg=default.desktop;")}},
         {"added.desktop", "default.desktop"},
         "audio/mpeg",
         "default.desktop"},
        {"added associations come before the cache",
         {{"share/applications/mimeapps.list", added("audio/mpeg=gone.desktop;added.desktop;")},
          {"home/applications/mimeinfo.cache", cache("audio/mpeg=cached.desktop;")}},
         {"added.desktop", "cached.desktop"},
         "audio/mpeg",
         "added.desktop"},
        {"without defaults the first installed cache entry wins",
         {{"share/applications/mimeinfo.cache", cache("audio/mpeg=gone.desktop;second.desktop;third.desktop;")}},
         {"second.desktop", "third.desktop"},
         "audio/mpeg",
         "second.desktop"},
        {"the user's cache beats the system's",
         {{"share/applications/mimeinfo.cache", cache("audio/mpeg=system.desktop;")},
          {"home/applications/mimeinfo.cache", cache("audio/mpeg=user.desktop;")},
          {"home/applications/user.desktop", kApplication}},
         {"system.desktop"},
         "audio/mpeg",
         "user.desktop"},
    });
}

// A removal hides an id only in lists and caches of lower priority than its own list, under any
// alias of the type; the default of its own list and of higher lists stays.
TEST(MimeHandlers, RemovedAssociationsHideOnlyLowerPriorityEntries) {
    // In two of these cases the entry is written straight into home/applications, so an entry in
    // the data home counts as installed without `installed`.
    runLookupCases({
        {"a removal in the user's list hides a cache entry",
         {{"config/mimeapps.list", removed("audio/mpeg=cached.desktop;")},
          {"share/applications/mimeinfo.cache", cache("audio/mpeg=cached.desktop;other.desktop;")}},
         {"cached.desktop", "other.desktop"},
         "audio/mpeg",
         "other.desktop"},
        {"a removal hides an added association of a later list",
         {{"config/mimeapps.list", removed("audio/mpeg=added.desktop;")},
          {"xdg/mimeapps.list", added("audio/mpeg=added.desktop;")},
          {"share/applications/mimeinfo.cache", cache("audio/mpeg=cached.desktop;")}},
         {"added.desktop", "cached.desktop"},
         "audio/mpeg",
         "cached.desktop"},
        {"a removal hides a default of a later list",
         {{"config/mimeapps.list", removed("audio/mpeg=default.desktop;")},
          {"xdg/mimeapps.list", defaults("audio/mpeg=default.desktop;")},
          {"share/applications/mimeinfo.cache", cache("audio/mpeg=cached.desktop;")}},
         {"default.desktop", "cached.desktop"},
         "audio/mpeg",
         "cached.desktop"},
        {"a removal leaves the default of its own list alone",
         {{"config/mimeapps.list",
           defaults("audio/mpeg=default.desktop;") + removed("audio/mpeg=default.desktop;")},
          {"share/applications/mimeinfo.cache", cache("audio/mpeg=cached.desktop;")}},
         {"default.desktop", "cached.desktop"},
         "audio/mpeg",
         "default.desktop"},
        {"a removal leaves a default of an earlier list alone",
         {{"config/mimeapps.list", defaults("audio/mpeg=default.desktop;")},
          {"xdg/mimeapps.list", removed("audio/mpeg=default.desktop;")}},
         {"default.desktop"},
         "audio/mpeg",
         "default.desktop"},
        {"a removal in a system data folder leaves the user's cache alone",
         {{"share/applications/mimeapps.list", removed("audio/mpeg=mine.desktop;")},
          {"home/applications/mimeinfo.cache", cache("audio/mpeg=mine.desktop;")},
          {"home/applications/mine.desktop", kApplication}},
         {},
         "audio/mpeg",
         "mine.desktop"},
        {"a removal in a data folder hides its own cache entry",
         {{"share/applications/mimeapps.list", removed("audio/mpeg=cached.desktop;")},
          {"share/applications/mimeinfo.cache", cache("audio/mpeg=cached.desktop;other.desktop;")}},
         {"cached.desktop", "other.desktop"},
         "audio/mpeg",
         "other.desktop"},
        {"a removal under an alias counts for the type",
         {{"config/mimeapps.list", removed("audio/x-mp3=cached.desktop;")},
          {"share/applications/mimeinfo.cache", cache("audio/mpeg=cached.desktop;other.desktop;")}},
         {"cached.desktop", "other.desktop"},
         "audio/mpeg",
         "other.desktop"},
        {"a removal for another type hides nothing",
         {{"config/mimeapps.list", removed("video/mp4=cached.desktop;")},
          {"share/applications/mimeinfo.cache", cache("audio/mpeg=cached.desktop;")}},
         {"cached.desktop"},
         "audio/mpeg",
         "cached.desktop"},
    });
}

TEST(MimeHandlers, OnlyStartableEntriesCountAsInstalled) {
    struct Case {
        const char* what;
        std::string entry; // "@BIN@" stands for a folder holding the executable "player"
        bool installed;
    };
    // Hidden counts only inside the [Desktop Entry] group; TryExec must name a program found on
    // PATH or an executable path; Type must be Application; an entry without that group, an empty
    // file or unreadable bytes is not installed.
    const std::vector<Case> cases = {
        {"a plain entry", kApplication, true},
        {"Hidden=true", std::string(kApplication) + "Hidden=true\n", false},
        {"Hidden=false", std::string(kApplication) + "Hidden=false\n", true},
        {"Hidden=true with CRLF line ends", "[Desktop Entry]\r\nType=Application\r\nExec=p\r\nHidden=true\r\n", false},
        {"Hidden=true in another group", std::string(kApplication) + "[Desktop Action x]\nHidden=true\n", true},
        {"TryExec naming no program", std::string(kApplication) + "TryExec=tovarel-no-such-program-4711\n", false},
        {"TryExec naming a program on PATH", std::string(kApplication) + "TryExec=player\n", true},
        {"TryExec with the path of a program", std::string(kApplication) + "TryExec=@BIN@/player\n", true},
        {"TryExec with the path of a file that cannot run", std::string(kApplication) + "TryExec=@BIN@/notes\n",
         false},
        {"a link, not an application", "[Desktop Entry]\nType=Link\nURL=https://example.org/\n", false},
        {"no [Desktop Entry] group", "[Something Else]\nType=Application\nExec=p\n", false},
        {"an empty file", "", false},
        {"binary garbage", std::string("\x7f" "ELF\0\0[Desktop Entry\xff\xfe=\n\n\0", 24), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FakeDesktop desktop;
        // bin/player can run and bin/notes cannot, so TryExec has one program to find and one file
        // to refuse.
        desktop.write("bin/player", "#!/bin/sh\n");
        fs::permissions(desktop.path("bin/player"), fs::perms::owner_all);
        desktop.write("bin/notes", "not a program\n");
        fs::permissions(desktop.path("bin/notes"), fs::perms::owner_read | fs::perms::owner_write);
        // The guard saves PATH and restores it at the end of each pass; PATH then holds only bin,
        // so "player" is found there and the made-up program name nowhere.
        const EnvironmentGuard environment({"PATH"});
        EnvironmentGuard::set("PATH", desktop.path("bin").c_str());

        std::string entry = c.entry;
        // Replaces the first "@BIN@", five characters long, with the absolute bin folder.
        if (const std::size_t at = entry.find("@BIN@"); at != std::string::npos)
            entry.replace(at, 5, desktop.path("bin").string());
        desktop.write("share/applications/player.desktop", entry);
        // The cache always names player.desktop, so the result depends only on whether the entry
        // counts as installed.
        desktop.write("share/applications/mimeinfo.cache", cache("audio/mpeg=player.desktop;"));
        EXPECT_EQ(desktop.defaultFor("audio/mpeg"), c.installed ? "player.desktop" : "");
    }
}

TEST(MimeHandlers, EarlierDataFolderDecidesForAnId) {
    struct Case {
        const char* what;
        std::string userEntry;
        std::string systemEntry;
        const char* expected;
    };
    // The entry with the same id in the data home decides alone: a hidden or unrunnable copy there
    // means the system's copy is not used, and a usable one wins over a hidden system copy.
    const std::vector<Case> cases = {
        {"a hidden copy in the user's folder removes the system's application", std::string(kApplication) + "Hidden=true\n",
         kApplication, ""},
        {"an unusable copy in the user's folder removes the system's application",
         std::string(kApplication) + "TryExec=tovarel-no-such-program-4711\n", kApplication, ""},
        {"a usable copy in the user's folder brings back a hidden system application", kApplication,
         std::string(kApplication) + "Hidden=true\n", "player.desktop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FakeDesktop desktop;
        // Same id in the data home and in the last data dir.
        desktop.write("home/applications/player.desktop", c.userEntry);
        desktop.write("share/applications/player.desktop", c.systemEntry);
        desktop.write("share/applications/mimeinfo.cache", cache("audio/mpeg=player.desktop;"));
        EXPECT_EQ(desktop.defaultFor("audio/mpeg"), c.expected);
    }
}

TEST(MimeHandlers, EntriesInSubfoldersHaveDashedIds) {
    struct Case {
        const char* what;
        std::string entryPath; // below share/
        const char* listedId;
        bool found;
    };
    // An id is the path below applications/ with each slash turned into a dash, so
    // kde4/player.desktop becomes kde4-player.desktop; the bare file name does not match, and an
    // id whose dashes would lead out of applications/ finds nothing.
    const std::vector<Case> cases = {
        {"one subfolder", "applications/kde4/player.desktop", "kde4-player.desktop", true},
        {"two subfolders", "applications/a/b/player.desktop", "a-b-player.desktop", true},
        {"dashes in the folder and the file name", "applications/org-x/my-player.desktop", "org-x-my-player.desktop",
         true},
        {"the bare file name is not the id", "applications/kde4/player.desktop", "player.desktop", false},
        {"another file of the same subfolder", "applications/kde4/player.desktop", "kde4-other.desktop", false},
        {"no way out of the applications folder", "secret.desktop", "..-secret.desktop", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FakeDesktop desktop;
        desktop.write("share/" + c.entryPath, kApplication);
        desktop.write("share/applications/mimeinfo.cache", cache(std::string("audio/mpeg=") + c.listedId + ";"));
        EXPECT_EQ(desktop.defaultFor("audio/mpeg"), c.found ? c.listedId : "");
    }
}

TEST(MimeHandlers, TypeAliasesAndAncestorsAreConsulted) {
    // What the cases rely on in the MIME database.
    const QMimeDatabase database;
    ASSERT_TRUE(database.mimeTypeForName("audio/mpeg").aliases().contains("audio/x-mp3"));
    ASSERT_TRUE(database.mimeTypeForName("audio/x-vorbis+ogg").inherits("audio/ogg"));
    ASSERT_TRUE(database.mimeTypeForName("audio/ogg").inherits("application/ogg"));
    ASSERT_TRUE(database.mimeTypeForName("audio/x-mpegurl").inherits("text/plain"));
    ASSERT_TRUE(database.mimeTypeForName("text/x-csrc").inherits("text/plain"));

    const std::string cacheFile = "share/applications/mimeinfo.cache";
    // A handler serves a type through aliases both ways and through parents and grandparents, type
    // names ignore case, and an exact-type handler beats even a higher-priority default for a
    // parent; text/plain serves text/x-csrc but not a playlist type that inherits it,
    // application/octet-stream serves a sound not at all, and an unknown type is looked up by its
    // own name.
    runLookupCases({
        {"a handler for an alias serves the type", {{cacheFile, cache("audio/x-mp3=player.desktop;")}},
         {"player.desktop"}, "audio/mpeg", "player.desktop"},
        {"a handler for the type serves its alias", {{cacheFile, cache("audio/mpeg=player.desktop;")}},
         {"player.desktop"}, "audio/x-mp3", "player.desktop"},
        {"a default under an alias is a default for the type",
         {{"config/mimeapps.list", defaults("audio/x-mp3=chosen.desktop;")},
          {cacheFile, cache("audio/mpeg=cached.desktop;")}},
         {"chosen.desktop", "cached.desktop"}, "audio/mpeg", "chosen.desktop"},
        {"type names ignore case", {{cacheFile, cache("Audio/MPEG=player.desktop;")}}, {"player.desktop"},
         "audio/Mpeg", "player.desktop"},
        {"a handler for the parent type serves the child", {{cacheFile, cache("audio/ogg=player.desktop;")}},
         {"player.desktop"}, "audio/x-vorbis+ogg", "player.desktop"},
        {"a handler for a grandparent serves the child", {{cacheFile, cache("application/ogg=player.desktop;")}},
         {"player.desktop"}, "audio/x-vorbis+ogg", "player.desktop"},
        {"a handler for the type itself beats a default for its parent",
         {{"config/mimeapps.list", defaults("audio/ogg=general.desktop;")},
          {cacheFile, cache("audio/x-vorbis+ogg=specific.desktop;")}},
         {"general.desktop", "specific.desktop"}, "audio/x-vorbis+ogg", "specific.desktop"},
        {"a text editor is no program for a playlist", {{cacheFile, cache("text/plain=editor.desktop;")}},
         {"editor.desktop"}, "audio/x-mpegurl", ""},
        {"a hex viewer is no program for a sound", {{cacheFile, cache("application/octet-stream=hex.desktop;")}},
         {"hex.desktop"}, "audio/mpeg", ""},
        {"a text editor does serve a text type", {{cacheFile, cache("text/plain=editor.desktop;")}},
         {"editor.desktop"}, "text/x-csrc", "editor.desktop"},
        {"a type the database does not know is looked up as named",
         {{cacheFile, cache("application/x-tovarel-made-up=player.desktop;")}}, {"player.desktop"},
         "application/x-tovarel-made-up", "player.desktop"},
    });
}

// Addresses map to x-scheme-handler/ plus their scheme, and an upper-case scheme finds the same
// handler; a scheme with no handler and an address without a scheme find nothing.
TEST(MimeHandlers, AddressesGoByTheirScheme) {
    const FakeDesktop desktop;
    // The user's default for https beats other.desktop from the cache.
    desktop.write("config/mimeapps.list", defaults("x-scheme-handler/https=browser.desktop;"));
    desktop.write("share/applications/mimeinfo.cache",
                  cache("x-scheme-handler/mailto=mail.desktop;\nx-scheme-handler/https=other.desktop;"));
    desktop.install("share/applications/browser.desktop");
    desktop.install("share/applications/mail.desktop");
    desktop.install("share/applications/other.desktop");

    const std::vector<std::pair<const char*, const char*>> cases = {
        {"https://example.org/help.html", "browser.desktop"},
        {"HTTPS://Example.org/", "browser.desktop"},
        {"mailto:someone@example.org", "mail.desktop"},
        {"ftp://example.org/", ""},
        {"help.html", ""},
    };
    for (const auto& [url, expected] : cases) {
        SCOPED_TRACE(url);
        EXPECT_EQ(defaultApplicationForUrl(QUrl(QString::fromUtf8(url)), desktop.places()).toStdString(), expected);
    }
    // The same handler answers when the scheme type is asked for directly.
    EXPECT_EQ(desktop.defaultFor("x-scheme-handler/mailto"), "mail.desktop");
}

TEST(MimeHandlers, LocalFilesGoByNameAndContentFoldersAreDirectories) {
    const FakeDesktop desktop;
    desktop.write("share/applications/mimeinfo.cache",
                  cache("audio/mpeg=player.desktop;\ninode/directory=files.desktop;"));
    desktop.install("share/applications/player.desktop");
    desktop.install("share/applications/files.desktop");
    // The length argument keeps the zero bytes at which a plain literal would end; the data begins
    // with "ID3", which the MIME database reads as MP3.
    const std::string id3Header("ID3\x03\x00\x00\x00\x00\x00\x00", 10);
    desktop.write("sounds/song.mp3", id3Header);
    // No extension, so only the content can give the type.
    desktop.write("sounds/track", id3Header); // no extension: known by its content
    desktop.write("sounds/notes.txt", "just words\n");
    // A named pipe with an .mp3 name; opening it for reading would wait for a writer that never
    // comes.
    ASSERT_EQ(mkfifo(desktop.path("sounds/stream.mp3").c_str(), 0600), 0);

    // A folder goes by inode/directory, notes.txt has no handler in the cache, and the pipe gets
    // no application despite its name.
    const std::vector<std::pair<std::string, const char*>> cases = {
        {"sounds/song.mp3", "player.desktop"},
        {"sounds/track", "player.desktop"},
        {"sounds", "files.desktop"},
        {"sounds/notes.txt", ""},
        {"sounds/stream.mp3", ""}, // a pipe is not read, and nothing opens pipes
    };
    for (const auto& [relative, expected] : cases) {
        SCOPED_TRACE(relative);
        EXPECT_EQ(defaultApplicationForUrl(QUrl::fromLocalFile(desktop.at(relative)), desktop.places()).toStdString(),
                  expected);
    }
}

TEST(MimeHandlers, UntidyButValidLinesAreRead) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"CRLF line ends", "[Default Applications]\r\naudio/mpeg=wanted.desktop;\r\n"},
        {"spaces around everything", "  [Default Applications]  \n\t audio/mpeg  =  wanted.desktop ; \n"},
        {"no closing ';' and no last newline", "[Default Applications]\naudio/mpeg=wanted.desktop"},
        {"empty items", "[Default Applications]\naudio/mpeg=;;wanted.desktop;;\n"},
        {"a byte order mark", "\xEF\xBB\xBF[Default Applications]\naudio/mpeg=wanted.desktop;\n"},
        {"comments, blank lines and junk lines",
         "# [Default Applications]\n# audio/mpeg=wrong.desktop\n\n[Default Applications]\n#audio/mpeg=wrong.desktop\n"
         "junk without equals\n=no key\naudio/mpeg=wanted.desktop;\n"},
        {"the last of two equal keys wins",
         "[Default Applications]\naudio/mpeg=wrong.desktop;\naudio/mpeg=wanted.desktop;\n"},
        {"a group that comes twice is one group",
         "[Default Applications]\naudio/mpeg=wrong.desktop;\n[Other]\nx=y\n[Default Applications]\n"
         "audio/mpeg=wanted.desktop;\n"},
    };
    for (const auto& [what, list] : cases) {
        SCOPED_TRACE(what);
        const FakeDesktop desktop;
        desktop.write("config/mimeapps.list", list);
        desktop.write("share/applications/mimeinfo.cache", cache("audio/mpeg=cached.desktop;"));
        for (const char* id : {"wanted.desktop", "wrong.desktop", "cached.desktop"})
            desktop.install(std::string("share/applications/") + id);
        EXPECT_EQ(desktop.defaultFor("audio/mpeg"), "wanted.desktop");
    }
}

TEST(MimeHandlers, BrokenFilesAreSurvived) {
    // Lines of 20 KiB: x characters for a group name, blanks inside a comment.
    const std::string longJunk(20 * 1024, 'x');
    const std::string longBlank(20 * 1024, ' ');
    // Comment lines of 103 bytes up to at least 1.5 MiB, then a default for wrong.desktop that
    // must not be read.
    std::string pastTheCap;
    while (pastTheCap.size() < 3 * 512 * 1024)
        pastTheCap += "# " + std::string(100, '-') + "\n";
    pastTheCap += defaults("audio/mpeg=wrong.desktop;");
    // 4096 fixed bytes from a simple formula, the same on every run.
    std::string garbage;
    for (int i = 0; i < 4096; ++i)
        garbage += char((i * 131 + 7) % 256);

    struct Case {
        const char* what;
        std::function<void(const FakeDesktop&)> arrange;
        const char* expected;
    };
    // The huge comment line swallows its own tail, so wrong.desktop is never read, while the alias
    // default on the next line still counts; the huge header opens a new group, so the default
    // after it lies outside [Default Applications].
    const std::vector<Case> cases = {
        {"binary garbage as a list",
         [&](const FakeDesktop& d) { d.write("config/mimeapps.list", "[Default Applications]\n" + garbage); },
         "cached.desktop"},
        {"a folder in place of a list",
         [](const FakeDesktop& d) { fs::create_directories(d.path("config/mimeapps.list")); }, "cached.desktop"},
        {"a folder in place of the user's cache",
         [](const FakeDesktop& d) { fs::create_directories(d.path("home/applications/mimeinfo.cache")); },
         "cached.desktop"},
        {"a pipe in place of a list",
         [](const FakeDesktop& d) {
             fs::create_directories(d.path("config"));
             // ASSERT inside a void lambda returns from the lambda only, and the case then goes on
             // to its lookup.
             ASSERT_EQ(mkfifo(d.path("config/mimeapps.list").c_str(), 0600), 0);
         },
         "cached.desktop"},
        {"a pipe in place of a desktop entry",
         [](const FakeDesktop& d) {
             d.write("config/mimeapps.list", defaults("audio/mpeg=pipe.desktop;"));
             // A listed default whose entry is a pipe is neither read nor taken as installed, so
             // the cache decides.
             ASSERT_EQ(mkfifo(d.path("share/applications/pipe.desktop").c_str(), 0600), 0);
         },
         "cached.desktop"},
        {"a list that cannot be read",
         [](const FakeDesktop& d) {
             d.write("config/mimeapps.list", defaults("audio/mpeg=cached.desktop;"));
             // With no permissions the list cannot be opened, and the lookup goes on to the cache
             // instead of failing.
             fs::permissions(d.path("config/mimeapps.list"), fs::perms::none);
         },
         "cached.desktop"},
        {"a list of 3 MiB without a line end",
         [](const FakeDesktop& d) { d.write("config/mimeapps.list", std::string(3 * 1024 * 1024, '[')); },
         "cached.desktop"},
        {"a huge line neither hides nor spills into the lines after it",
         [&](const FakeDesktop& d) {
             d.write("config/mimeapps.list", "[Default Applications]\n#" + longBlank + "audio/mpeg=wrong.desktop;\n"
                                             "audio/x-mp3=wanted.desktop;\n");
         },
         "wanted.desktop"},
        {"a huge group header ends the group before it",
         [&](const FakeDesktop& d) {
             d.write("config/mimeapps.list", "[Default Applications]\n[" + longJunk + "]\naudio/mpeg=wrong.desktop;\n");
         },
         "cached.desktop"},
        {"lines past the first MiB are not read",
         [&](const FakeDesktop& d) { d.write("config/mimeapps.list", pastTheCap); }, "cached.desktop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FakeDesktop desktop;
        // Every case keeps this cache as a fallback, so cached.desktop means the broken file was
        // passed over without ending the lookup.
        desktop.write("share/applications/mimeinfo.cache", cache("audio/mpeg=cached.desktop;"));
        for (const char* id : {"wanted.desktop", "wrong.desktop", "cached.desktop"})
            desktop.install(std::string("share/applications/") + id);
        // The case's own files are arranged after the common ones and may replace or add to them.
        c.arrange(desktop);
        EXPECT_EQ(desktop.defaultFor("audio/mpeg"), c.expected);
    }
}

TEST(MimeHandlers, NothingInstalledMeansNoApplication) {
    const FakeDesktop desktop;
    desktop.write("sounds/song.mp3", "ID3");
    // Includes an empty type and a string that is no type; none of them finds anything.
    for (const char* type : {"audio/mpeg", "inode/directory", "x-scheme-handler/https", "", "not a type"}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(desktop.defaultFor(type), "");
    }
    // A local MP3 file, but no application is installed for it.
    EXPECT_EQ(defaultApplicationForUrl(QUrl::fromLocalFile(desktop.at("sounds/song.mp3")), desktop.places()).toStdString(),
              "");
    // An empty URL.
    EXPECT_EQ(defaultApplicationForUrl(QUrl(), desktop.places()).toStdString(), "");

    // Places left empty name no folder at all, not the working folder.
    desktop.write("work/mimeapps.list", defaults("audio/mpeg=player.desktop;"));
    // Files placed where a lookup would find them if empty places were read as paths relative to
    // the working folder.
    desktop.write("work/applications/mimeinfo.cache", cache("audio/mpeg=player.desktop;"));
    desktop.install("work/applications/player.desktop");
    desktop.install("work/player.desktop");
    const QString previous = QDir::currentPath();
    // The working folder becomes work/ and is restored before the check, so a failing expectation
    // cannot leave the process in the wrong folder.
    ASSERT_TRUE(QDir::setCurrent(desktop.at("work")));
    // Every place is empty, so no folder is read and the result must be "".
    const QString found = defaultApplication(QStringLiteral("audio/mpeg"), XdgPlaces{});
    QDir::setCurrent(previous);
    EXPECT_EQ(found.toStdString(), "");
}

TEST(XdgPlaces, FromEnvironmentFollowsBaseDirectoryRules) {
    struct Case {
        const char* what;
        const char* configHome;
        const char* configDirs;
        const char* dataHome;
        const char* dataDirs;
        const char* currentDesktop;
        XdgPlaces expected;
    };
    // From the cases: an unset or empty variable falls back to the defaults under HOME, /etc/xdg
    // and /usr/local/share:/usr/share, and so does a relative single folder; lists drop relative
    // and empty items and fall back when nothing is left, so "relative::/opt/share" gives
    // /opt/share alone; desktop names are split at colons and lower-cased.
    const std::vector<Case> cases = {
        {"nothing set",
         nullptr,
         nullptr,
         nullptr,
         nullptr,
         nullptr,
         {"/home/tester/.config", {"/etc/xdg"}, "/home/tester/.local/share", {"/usr/local/share", "/usr/share"}, {}}},
        {"everything empty",
         "",
         "",
         "",
         "",
         "",
         {"/home/tester/.config", {"/etc/xdg"}, "/home/tester/.local/share", {"/usr/local/share", "/usr/share"}, {}}},
        {"everything set",
         "/cfg",
         "/etc/a:/etc/b",
         "/data",
         "/opt/share:/usr/share",
         "ubuntu:GNOME",
         {"/cfg", {"/etc/a", "/etc/b"}, "/data", {"/opt/share", "/usr/share"}, {"ubuntu", "gnome"}}},
        {"relative folders are ignored",
         "cfg",
         "relative/xdg",
         "~/data",
         "relative::/opt/share",
         "KDE",
         {"/home/tester/.config", {"/etc/xdg"}, "/home/tester/.local/share", {"/opt/share"}, {"kde"}}},
    };
    // Saves the six variables for the whole test and restores them at its end; the null values in
    // the first case leave a variable unset, as that case's name says.
    const EnvironmentGuard environment(
        {"HOME", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CURRENT_DESKTOP"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fixed HOME makes the default folders predictable.
        EnvironmentGuard::set("HOME", "/home/tester");
        EnvironmentGuard::set("XDG_CONFIG_HOME", c.configHome);
        EnvironmentGuard::set("XDG_CONFIG_DIRS", c.configDirs);
        EnvironmentGuard::set("XDG_DATA_HOME", c.dataHome);
        EnvironmentGuard::set("XDG_DATA_DIRS", c.dataDirs);
        EnvironmentGuard::set("XDG_CURRENT_DESKTOP", c.currentDesktop);
        const XdgPlaces places = XdgPlaces::fromEnvironment();
        EXPECT_EQ(places.configHome, c.expected.configHome);
        EXPECT_EQ(places.configDirs, c.expected.configDirs);
        EXPECT_EQ(places.dataHome, c.expected.dataHome);
        EXPECT_EQ(places.dataDirs, c.expected.dataDirs);
        EXPECT_EQ(places.desktops, c.expected.desktops);
    }
}

} // namespace
} // namespace tovarel
