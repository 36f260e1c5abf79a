// Searching a folder tree for SWF and FLV files.
#include "core/folder_search.h"

#include "platform/file_system.h"
#include "platform/path.h"

#include <algorithm>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace tovarel {
namespace {

// One folder entry as lstat saw it. A link sets only isLink, whatever it points at.
struct Entry {
    std::string name;
    std::string path;
    bool isFolder = false;  // a real folder, not a link to one
    bool isFile = false;    // a regular file, not a link
    bool isLink = false;
};

// Lets unique_ptr close the directory stream on every return from listFolder.
struct FolderCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// The folder's entries sorted by name, so that every run lists the same order.
std::vector<Entry> listFolder(const std::string& folder) {
    std::vector<Entry> entries;
    // A folder that cannot be opened yields no entries, so neither its files nor its sub-folders
    // are searched.
    std::unique_ptr<DIR, FolderCloser> dir(::opendir(folder.c_str()));
    if (!dir)
        return entries;
    while (const dirent* item = ::readdir(dir.get())) {
        const std::string name = item->d_name;
        if (name == "." || name == "..")
            continue;
        Entry entry{name, platform::joinPath(folder, name)};
        struct stat st {};
        // lstat is used rather than stat, so a link is classed as a link and not as its target. An
        // entry that lstat fails on is left out.
        if (::lstat(entry.path.c_str(), &st) != 0)
            continue;
        entry.isFolder = S_ISDIR(st.st_mode);
        entry.isFile = S_ISREG(st.st_mode);
        entry.isLink = S_ISLNK(st.st_mode);
        entries.push_back(std::move(entry));
    }
    // std::string's < compares bytes, so "B.swf" sorts before "a.swf".
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return entries;
}

// Pre-order: the folder first, then each real sub-folder's tree in name order, for example a, a/b,
// a/b/c, a/d.
void collectFolders(const std::string& folder, std::vector<std::string>& folders) {
    folders.push_back(folder);
    for (const Entry& entry : listFolder(folder)) {
        if (entry.isFolder)
            collectFolders(entry.path, folders);
    }
}

} // namespace

bool isMovieName(std::string_view path) { return platform::hasExtension(path, ".swf") || platform::hasExtension(path, ".flv"); }

std::vector<std::string> searchFolder(const std::string& folder, const std::function<bool(std::string_view)>& alsoTake) {
    std::vector<std::string> folders;
    collectFolders(folder, folders);
    std::vector<std::string> found;
    // For links, the predicate sees the resolved target's full path, not the link's name, and that
    // target path is what is recorded. A link whose target is missing or is not a regular file is
    // passed over.
    const auto takeLinks = [&](const std::vector<Entry>& entries, const std::function<bool(std::string_view)>& wanted) {
        for (const Entry& entry : entries) {
            if (!entry.isLink)
                continue;
            const auto target = platform::canonicalPath(entry.path);
            if (target && platform::regularFileExists(*target) && wanted(*target))
                found.push_back(*target);
        }
    };
    for (const std::string& current : folders) {
        const std::vector<Entry> entries = listFolder(current);
        // The extension loop sits outside the entry loop, so all .swf files of a folder come
        // before its .flv files.
        for (const char* extension : {".swf", ".flv"}) {
            for (const Entry& entry : entries) {
                if (entry.isFile && platform::hasExtension(entry.name, extension))
                    found.push_back(entry.path);
            }
        }
        takeLinks(entries, isMovieName);
        if (!alsoTake)
            continue;
        for (const Entry& entry : entries) {
            // Here alsoTake sees only the entry's name.
            if (entry.isFile && alsoTake(entry.name))
                found.push_back(entry.path);
        }
        takeLinks(entries, alsoTake);
    }
    return found;
}

} // namespace tovarel
