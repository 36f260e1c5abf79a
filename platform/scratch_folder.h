// A private folder for a job's intermediate files, removed with everything in it when the object
// goes, on every path out.
#pragma once

#include <string>
#include <string_view>

namespace tovarel::platform {

// Where temporary files go: $TMPDIR, or /tmp when it is not set.
std::string temporaryFolder();

class ScratchFolder {
public:
    // Made under $TMPDIR (or /tmp), readable by its owner alone.
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    bool valid() const { return !path_.empty(); }
    int error() const { return error_; } // errno when it could not be made
    const std::string& path() const { return path_; }
    std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

private:
    std::string path_;
    int error_ = 0;
};

} // namespace tovarel::platform
