// Turning the PATHs of the command line into the list of sources.
#include "cli/source_search.h"

#include "core/folder_search.h"
#include "platform/file_system.h"
#include "platform/path.h"

#include <set>

namespace tovarel::cli {

std::vector<Source> collectSources(const std::vector<std::string>& paths) {
    std::vector<Source> sources;
    std::set<std::string> seen;
    const auto add = [&](const std::string& path, const std::string& folder) {
        // The same file by another name (a link, "./", "..") is the same source.
        const auto canonical = platform::canonicalPath(path);
        if (canonical && !seen.insert(*canonical).second)
            return;
        const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
        const bool inside = !folder.empty() && path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0;
        sources.push_back({path, inside ? path.substr(prefix.size()) : std::string(platform::fileNamePart(path))});
    };
    for (const std::string& path : paths) {
        if (platform::directoryExists(path)) {
            for (const std::string& found : searchFolder(path))
                add(found, path);
        } else {
            add(path, {});
        }
    }
    return sources;
}

} // namespace tovarel::cli
