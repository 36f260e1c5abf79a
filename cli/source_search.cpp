// Turning the PATHs of the command line into the list of sources.
#include "cli/source_search.h"

#include "core/folder_search.h"
#include "platform/archive_reader.h"
#include "platform/file_system.h"
#include "platform/path.h"

#include <set>

namespace tovarel::cli {
namespace {

// The archive's movies, in its order; a damaged archive adds itself, failing, after them.
void addArchiveMembers(const std::string& archive, const std::string& relative, std::vector<Source>& sources) {
    platform::ArchiveReader reader;
    // Each failure appends the archive itself as one source with no member and a Damaged failure
    // carrying the reader's error text, after any members already appended.
    const auto failed = [&](const std::string& what) {
        sources.push_back({archive, relative, std::nullopt,
                           failureOf(FailureKind::Damaged, what + ": " + reader.errorText())});
    };
    if (!reader.open(archive))
        return failed("cannot read the archive");
    platform::ArchiveEntry entry;
    for (;;) {
        // End stops quietly; Failed reports how many entries were read, for example "after 1
        // entry" or "after 3 entries".
        const auto next = reader.next(entry);
        if (next == platform::ArchiveReader::Next::End)
            return;
        if (next == platform::ArchiveReader::Next::Failed)
            return failed("the archive is damaged after " + std::to_string(reader.position()) +
                          (reader.position() == 1 ? " entry" : " entries"));
        std::string path = platform::safeMemberPath(entry.name);
        // Folders, links and other non-regular entries, and names that are not movies, are passed
        // over.
        if (!entry.regularFile || !isMovieName(path))
            continue;
        // Both paths join the archive's path with the safe member path, while name keeps the
        // stored form for reports.
        Source source{archive + "/" + path, relative + "/" + path, ArchiveMember{}, std::nullopt};
        source.member->archive = archive;
        source.member->archiveRelative = relative;
        source.member->name = entry.name;
        source.member->path = std::move(path);
        // The place is taken from the reader right after next() returned this entry.
        source.member->position = reader.position();
        source.member->size = entry.size;
        sources.push_back(std::move(source));
    }
}

} // namespace

std::vector<Source> collectSources(const std::vector<std::string>& paths) {
    std::vector<Source> sources;
    std::set<std::string> seen;
    const auto add = [&](const std::string& path, const std::string& folder) {
        // The same file by another name (a link, "./", "..") is the same source.
        const auto canonical = platform::canonicalPath(path);
        // Only a path that canonicalizes can be a duplicate; one that does not, such as a missing
        // file, is always kept so it is reported later.
        if (canonical && !seen.insert(*canonical).second)
            return;
        // The prefix ends in exactly one slash: folder "site" and "site/" both give "site/".
        const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
        // A path counts as inside only when it is longer than the prefix and starts with it;
        // "site/games/a.swf" under "site" gives relative "games/a.swf", and anything else falls
        // back to its file name.
        const bool inside = !folder.empty() && path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0;
        std::string relative = inside ? path.substr(prefix.size()) : std::string(platform::fileNamePart(path));
        // Only a file with an archive name is opened; a folder whose name looks like an archive is
        // kept as given.
        if (platform::isArchiveName(path) && !platform::directoryExists(path))
            addArchiveMembers(path, relative, sources);
        else
            sources.push_back({path, std::move(relative), std::nullopt, std::nullopt});
    };
    for (const std::string& path : paths) {
        // A folder is replaced by the paths its search returns, each made relative to it; any
        // other PATH is added with no folder, so its relative path is its file name.
        if (platform::directoryExists(path)) {
            for (const std::string& found : searchFolder(path, platform::isArchiveName))
                add(found, path);
        } else {
            add(path, {});
        }
    }
    return sources;
}

std::string memberOutputFolder(const std::string& base, const ArchiveMember& member) {
    std::string folder = platform::joinPath(base, platform::archiveStem(member.archive));
    const std::string_view inner = platform::folderPart(member.path);
    // A member at the archive's root has no folder part, so its outputs go straight into the
    // archive-named folder.
    return inner.empty() ? folder : platform::joinPath(folder, inner);
}

} // namespace tovarel::cli
