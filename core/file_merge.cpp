// Joining files byte for byte.
#include "core/file_merge.h"

#include "platform/file.h"
#include "platform/replacement_file.h"

#include <memory>

namespace tovarel {

bool mergeFiles(const std::vector<std::string>& inputs, const std::string& target) {
    platform::ReplacementFile out(target);
    if (!out.isOpen())
        return false;
    const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kMergeBufferSize);
    for (const std::string& path : inputs) {
        platform::File in = platform::File::openRead(path);
        if (!in)
            return false;
        in.adviseSequential();
        // A read error fails the merge: a silently shortened file would be reported as merged.
        if (!platform::copyRest(in, out.file(), {buffer.get(), kMergeBufferSize}))
            return false;
    }
    return out.commit();
}

} // namespace tovarel
