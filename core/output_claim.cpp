// Claiming a new output file by exclusive creation.
#include "core/output_claim.h"

#include <cerrno>

namespace tovarel {

bool claimNewFile(const std::function<std::string()>& nextName, std::string& path, platform::File& file, int attempts) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
        path = nextName();
        file = platform::File::createNew(path);
        if (file)
            return true;
        if (file.error() != EEXIST)
            return false; // the folder refuses new files: another name cannot help
    }
    return false;
}

} // namespace tovarel
