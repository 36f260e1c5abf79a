// A file that takes the place of another only when it is complete.
#include "platform/replacement_file.h"

#include "platform/file_system.h"
#include "platform/path.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace tovarel::platform {
namespace {

constexpr int kMaxTemporaryNames = 100;

} // namespace

ReplacementFile::ReplacementFile(std::string target) : target_(std::move(target)) {
    // For target "out/a.swf" and process 42 the names tried are "out/.a.swf.part-42-0", then "-1"
    // and so on.
    const std::string stem =
        joinPath(folderPart(target_), "." + std::string(fileNamePart(target_)) + ".part-" + std::to_string(::getpid()));
    for (int attempt = 0; attempt < kMaxTemporaryNames; ++attempt) {
        temporary_ = stem + "-" + std::to_string(attempt);
        file_ = File::createNew(temporary_);
        // Only a name already taken leads to another attempt; any other failure, or 100 taken
        // names, leaves the file unopened.
        if (file_ || errno != EEXIST)
            break;
    }
    // Clearing the path keeps the destructor from removing a file of that name that this object
    // did not make.
    if (!file_)
        temporary_.clear();
}

ReplacementFile::~ReplacementFile() {
    if (!committed_ && !temporary_.empty()) {
        file_.close();
        removeFile(temporary_);
    }
}

bool ReplacementFile::commit() {
    if (!file_)
        return false;
    if (!file_.close() || ::rename(temporary_.c_str(), target_.c_str()) != 0)
        return false; // the destructor removes the temporary file
    // Once set, the destructor leaves the renamed file alone.
    committed_ = true;
    return true;
}

} // namespace tovarel::platform
