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

std::string baseInFolder(const std::string& folder, std::string_view subFolder, std::string_view name) {
    const std::string outputFolder = platform::joinPath(folder, subFolder);
    platform::createFolder(outputFolder);
    return platform::joinPath(outputFolder, name);
}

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

std::string chooseOutputBase(std::string_view sourcePath, std::string_view subFolder,
                             const FirstFreeName& firstFreeName) {
    std::string base(platform::withoutExtension(sourcePath));
    if (canCreateOutputAt(base, firstFreeName))
        return base;
    const std::string name(platform::fileNamePart(base));
    if (const auto documents = platform::documentsFolder()) {
        base = baseInFolder(*documents, subFolder, name);
        if (canCreateOutputAt(base, firstFreeName))
            return base;
    }
    if (const auto programFolder = platform::programFolder()) {
        base = baseInFolder(*programFolder, subFolder, name);
        canCreateOutputAt(base, firstFreeName);
    }
    return base;
}

std::optional<std::string> outputBase(std::string_view sourcePath, const std::string& outputFolder,
                                      std::string_view subFolder, const FirstFreeName& firstFreeName) {
    if (outputFolder.empty())
        return chooseOutputBase(sourcePath, subFolder, firstFreeName);
    // A folder the user named: made when missing, and probed as the default place is. One that
    // exists but refuses new files (read-only, no permission, /proc) fails the source here, with
    // that reason, instead of losing its sounds one by one.
    if (!platform::createFolders(outputFolder))
        return std::nullopt;
    std::string base = platform::joinPath(outputFolder, platform::fileNamePart(platform::withoutExtension(sourcePath)));
    if (!canCreateOutputAt(base, firstFreeName))
        return std::nullopt;
    return base;
}

} // namespace tovarel
