// Turning the PATHs of the command line into the list of sources: files as given, folders
// searched the way the desktop program's Add Folder searches them, and the movies inside packed
// collections (zip, 7z, tar).
#pragma once

#include "core/failure.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tovarel::cli {

// A movie inside a packed collection.
struct ArchiveMember {
    std::string archive;  // the archive's path
    std::string archiveRelative; // the archive's path relative to the PATH it was found under
    std::string name;     // the member's name as stored
    std::string path;     // that name made safe: relative, never climbing out (see safeMemberPath)
    std::size_t position = 0; // its place among the archive's entries, from 1
    std::optional<std::uint64_t> size;
};

// One PATH of the command line, a file found in a folder given there, or a movie in an archive.
struct Source {
    // A file's path; for an archive's member the archive's path, "/" and the member's safe path
    // ("site/pack.zip/games/intro.swf").
    std::string path;
    // The path relative to the PATH it was found under ("games/a/intro.swf" in folder "site"); a
    // file given itself, or reached through a link out of the folder, is its name alone. A
    // member's is its archive's, "/" and the member's safe path.
    std::string relative;
    std::optional<ArchiveMember> member{};
    // An archive that could not be read (whole): it fails with this, after the members found
    // before the damage.
    std::optional<Failure> failure{};
};

// The sources in order: each PATH that is a folder is replaced by its search, each archive by
// its movies in the archive's order, every other PATH stays as given. A file reached twice
// (directly, through a link, by two PATHs) is kept only the first time; files that do not exist
// stay, to be reported. Archives inside archives are not opened.
std::vector<Source> collectSources(const std::vector<std::string>& paths);

// The folder a member's outputs go to: a folder named after the archive in `base`, then the
// member's folders ("base/pack/games" for "pack.zip/games/intro.swf").
std::string memberOutputFolder(const std::string& base, const ArchiveMember& member);

} // namespace tovarel::cli
