// Scratch folders with mkdtemp.
#include "platform/scratch_folder.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <unistd.h>
#include <vector>

namespace tovarel::platform {

std::string temporaryFolder() {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    return base && *base ? base : "/tmp";
}

ScratchFolder::ScratchFolder() {
    std::string pattern = temporaryFolder() + "/tovarel-XXXXXX";
    // mkdtemp replaces the X's in place, so it needs a writable, NUL-terminated copy of the
    // pattern.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) {
        // path_ stays empty, so valid() is false and the destructor does nothing.
        error_ = errno;
        return;
    }
    path_ = name.data();
}

ScratchFolder::~ScratchFolder() {
    if (path_.empty())
        return;
    // The folder holds only the plain files the job made in it.
    if (DIR* folder = ::opendir(path_.c_str())) {
        // All names are gathered before any is unlinked, so the folder does not change while
        // readdir walks it.
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(folder)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(folder);
        // Each name is unlinked; the rmdir after this loop succeeds only once the folder is empty.
        for (const std::string& name : names)
            ::unlink(file(name).c_str());
    }
    ::rmdir(path_.c_str());
}

} // namespace tovarel::platform
