// A file that takes the place of another only when it is complete.
#pragma once

#include "platform/file.h"

#include <string>

namespace tovarel::platform {

// Writes go to a new hidden file beside `target` (".<name>.part-<pid>-<n>"); `commit` gives it the
// target's name, replacing a file of that name in one step. Until then the target is untouched;
// a replacement that is not committed is removed when the object dies.
class ReplacementFile {
public:
    explicit ReplacementFile(std::string target);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // False when the temporary file could not be made (missing folder, no permission, ...).
    bool isOpen() const { return file_.isOpen(); }
    File& file() { return file_; }
    const std::string& temporaryPath() const { return temporary_; }

    // Closes the file and renames it to the target. False when a write, the close or the rename
    // failed; the temporary file is removed then and the target keeps what it had.
    bool commit();

private:
    std::string target_;
    std::string temporary_;
    File file_;
    bool committed_ = false;
};

} // namespace tovarel::platform
