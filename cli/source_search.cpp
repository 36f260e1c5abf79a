// Turning the PATHs of the command line into the list of sources.
#include "cli/source_search.h"

#include "core/folder_search.h"
#include "platform/file_system.h"

#include <set>

namespace tovarel::cli {

std::vector<Source> collectSources(const std::vector<std::string>& paths) {
    std::vector<Source> sources;
    std::set<std::string> seen;
    const auto add = [&](const std::string& path) {
        // The same file by another name (a link, "./", "..") is the same source.
        const auto canonical = platform::canonicalPath(path);
        if (canonical && !seen.insert(*canonical).second)
            return;
        sources.push_back({path});
    };
    for (const std::string& path : paths) {
        if (platform::directoryExists(path)) {
            for (const std::string& found : searchFolder(path))
                add(found);
        } else {
            add(path);
        }
    }
    return sources;
}

} // namespace tovarel::cli
