// Turning the PATHs of the command line into the list of sources: files as given, folders
// searched the way the desktop program's Add Folder searches them.
#pragma once

#include <string>
#include <vector>

namespace tovarel::cli {

// One PATH of the command line, or a file found in a folder given there.
struct Source {
    std::string path;
    // The path relative to the PATH it was found under ("games/a/intro.swf" in folder "site"); a
    // file given itself, or reached through a link out of the folder, is its name alone.
    std::string relative;
};

// The sources in order: each PATH that is a folder is replaced by its search, every other PATH
// stays as given. A file reached twice (directly, through a link, by two PATHs) is kept only the
// first time; files that do not exist stay, to be reported.
std::vector<Source> collectSources(const std::vector<std::string>& paths);

} // namespace tovarel::cli
