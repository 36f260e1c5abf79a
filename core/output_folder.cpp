// The rule that picks the folder a source file's sounds are written to.
#include "core/output_folder.h"

#include "core/output_claim.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/user_folders.h"

namespace tovarel {
namespace {

// Another program may claim the probed name between our existence test and our creation.
constexpr int kProbeAttempts = 8;

} // namespace

bool canCreateOutputAt(const std::string& base, const FirstFreeName& firstFreeName) {
    std::string candidate;
    platform::File probe;
    if (!claimNewFile([&] { return firstFreeName(base); }, candidate, probe, kProbeAttempts))
        return false;
    probe.close();
    platform::removeFile(candidate);
    return true;
}

std::optional<std::string> placeOutputs(const OutputPlaceRequest& request, std::string_view subFolder,
                                        const FirstFreeName& firstFreeName) {
    const std::string stem(platform::fileNamePart(platform::withoutExtension(request.name)));
    // The base in `folder` (and the inner folders below it, made when missing) when a new file can
    // be created there.
    const auto baseIn = [&](const std::string& folder, std::string& base) {
        const std::string target = request.innerFolder.empty() ? folder : platform::joinPath(folder, request.innerFolder);
        base = platform::joinPath(target, stem);
        return (target.empty() || platform::createFolders(target)) && canCreateOutputAt(base, firstFreeName);
    };
    std::string base;
    if (!request.outputFolder.empty()) {
        // A folder the user named: made when missing, and probed as the default place is. One that
        // exists but refuses new files (read-only, no permission, /proc) fails the source here, with
        // that reason, instead of losing its sounds one by one.
        if (!platform::createFolders(request.outputFolder) || !baseIn(request.outputFolder, base))
            return std::nullopt;
        return base;
    }
    if (baseIn(request.besideFolder, base))
        return base;
    for (const auto& root : {platform::documentsFolder(), platform::programFolder()}) {
        if (!root)
            continue;
        const std::string folder = platform::joinPath(*root, subFolder);
        platform::createFolder(folder);
        if (baseIn(folder, base))
            return base;
    }
    return base; // later writes fail where they happen
}

} // namespace tovarel
