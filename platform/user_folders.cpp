// Folders the system names for us: the user's documents folder and the program's own folder.
#include "platform/user_folders.h"

#include "platform/file_system.h"
#include "platform/path.h"

#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <unistd.h>

namespace tovarel::platform {
namespace {

// HOME wins over the password database; an empty value in either is passed over.
std::optional<std::string> homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home);
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir && *entry->pw_dir)
        return std::string(entry->pw_dir);
    return std::nullopt;
}

std::string withTrailingSlash(std::string path) {
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

// The value of XDG_DOCUMENTS_DIR in the user-dirs file: a quoted "$HOME/..." or absolute path,
// with backslash escapes.
std::optional<std::string> documentsFromUserDirsFile(const std::string& home) {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    // XDG_CONFIG_HOME counts only when it is an absolute path; otherwise the file is looked for
    // under home + "/.config".
    const std::string config = (configHome && *configHome == '/') ? configHome : home + "/.config";
    // When the file cannot be opened the stream is failed, the loop never runs and the result is
    // none.
    std::ifstream file(config + "/user-dirs.dirs");
    constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=\"";
    std::string line;
    while (std::getline(file, line)) {
        const std::size_t start = line.find_first_not_of(" \t");
        // The key must start at the first non-blank character, so a line beginning with "#" never
        // matches.
        if (start == std::string::npos || line.compare(start, kKey.size(), kKey) != 0)
            continue;
        std::string value;
        // Copying stops at the closing quote or the line's end; a backslash makes the next
        // character literal, so a\"b gives a"b.
        for (std::size_t i = start + kKey.size(); i < line.size() && line[i] != '"'; ++i) {
            if (line[i] == '\\' && i + 1 < line.size())
                ++i;
            value += line[i];
        }
        constexpr std::string_view kHome = "$HOME";
        // With home "/h", "$HOME/Docs" gives "/h/Docs" and "$HOME" gives "/h", but "$HOMEX" is not
        // expanded.
        if (value.compare(0, kHome.size(), kHome) == 0 && (value.size() == kHome.size() || value[kHome.size()] == '/'))
            return home + value.substr(kHome.size());
        // A relative value is skipped and later lines are still searched.
        if (!value.empty() && value.front() == '/')
            return value;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> documentsFolder() {
    std::optional<std::string> folder;
    if (const char* fromEnvironment = std::getenv("XDG_DOCUMENTS_DIR"); fromEnvironment && *fromEnvironment == '/')
        folder = fromEnvironment;
    if (!folder) {
        const auto home = homeFolder();
        if (!home)
            return std::nullopt;
        folder = documentsFromUserDirsFile(*home);
        if (!folder)
            folder = *home + "/Documents";
    }
    // A false from createFolders gives none, even when a folder was chosen.
    if (!createFolders(*folder))
        return std::nullopt;
    return withTrailingSlash(*folder);
}

std::optional<std::string> programFolder() {
    // canonicalPath of this link gives the real path of the running executable.
    const auto executable = canonicalPath("/proc/self/exe");
    if (!executable)
        return std::nullopt;
    const std::string_view folder = folderPart(*executable);
    if (folder.empty())
        return std::nullopt;
    return std::string(folder);
}

} // namespace tovarel::platform
