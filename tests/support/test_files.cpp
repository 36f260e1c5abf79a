// Files for tests: temporary folders, environment variables, the data folders.
#include "tests/support/test_files.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tovarel::testing {

// TMPDIR is used only when set and non-empty. mkdtemp replaces the XXXXXX in place and creates the
// folder, and a failure throws.
TempFolder::TempFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tovarel-test-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

// Every call takes an error_code, so the destructor never throws, and a failure only leaves files
// behind.
TempFolder::~TempFolder() {
    std::error_code error;
    // Tests may leave folders without write permission behind; give it back before removing.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        // Directories get owner rights back so remove_all can delete what is inside them; symlinks
        // are skipped so no folder outside this one is changed.
        if (it->is_directory(error) && !it->is_symlink(error))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, error);
    }
    // The top folder is not visited by the iterator, so it is handled apart.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, error);
    std::filesystem::remove_all(path_, error);
}

std::string TempFolder::file(const std::string& name) const { return path_ + "/" + name; }

// This directory_iterator takes no error_code, so a missing folder throws.
std::vector<std::string> TempFolder::entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The old value is read before it is changed so the destructor can put it back.
ScopedEnvironment::ScopedEnvironment(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str()))
        previous_ = old;
    if (value)
        ::setenv(name_.c_str(), value->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

// A variable that was set to an empty string is restored as empty, not unset.
ScopedEnvironment::~ScopedEnvironment() {
    if (previous_)
        ::setenv(name_.c_str(), previous_->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

// The members are built in order and torn down in reverse; XDG_DOCUMENTS_DIR is unset rather than
// pointed at home.
ScopedHome::ScopedHome(const std::string& home)
    : home_("HOME", home), config_("XDG_CONFIG_HOME", home + "/.config"), documents_("XDG_DOCUMENTS_DIR", std::nullopt) {}

std::optional<std::string> sharedFixturesFolder() {
    // TOVAREL_SOURCE_DIR is a macro the build must define.
    const std::string folder = std::string(TOVAREL_SOURCE_DIR) + "/../shared/fixtures";
    if (!std::filesystem::is_directory(folder))
        return std::nullopt;
    return folder;
}

std::string testDataPath(const std::string& relative) { return std::string(TOVAREL_SOURCE_DIR) + "/tests/data/" + relative; }

// Keys are paths relative to root, so the map orders them by path; entries that are not regular
// files are skipped.
std::map<std::string, std::vector<std::uint8_t>> filesUnder(const std::string& root) {
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[std::filesystem::relative(entry.path(), root).string()] =
            std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

bool putFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::error_code error;
    // Folder errors are ignored here; a folder that could not be made shows up as the failed open
    // below.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The flush makes a failed write show in the result before the stream closes.
    return static_cast<bool>(out.flush());
}

} // namespace tovarel::testing
