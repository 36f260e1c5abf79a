// Files for tests: temporary folders, environment variables set and restored, the data folders.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tovarel::testing {

// A fresh empty folder, removed with everything in it when the object dies.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    // path() + "/" + name
    std::string file(const std::string& name) const;
    // Names of the entries in the folder (not recursive), sorted.
    std::vector<std::string> entries() const;

private:
    std::string path_;
};

// Sets (or, with nullopt, unsets) an environment variable for the lifetime of the object.
class ScopedEnvironment {
public:
    ScopedEnvironment(std::string name, const std::optional<std::string>& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

// Points HOME, XDG_CONFIG_HOME and XDG_DOCUMENTS_DIR at `home` so that nothing a test does
// reaches the real user's folders.
class ScopedHome {
public:
    explicit ScopedHome(const std::string& home);

private:
    ScopedEnvironment home_;
    ScopedEnvironment config_;
    ScopedEnvironment documents_;
};

// The folder of real movies shared with the project (../shared/fixtures beside the source tree),
// or nothing when this checkout does not have it.
std::optional<std::string> sharedFixturesFolder();

// A file of the project's own test data: tests/data/<relative>.
std::string testDataPath(const std::string& relative);

// Every file below `root`, by its path under it, with its bytes.
std::map<std::string, std::vector<std::uint8_t>> filesUnder(const std::string& root);

// Writes a file, making its folders first; false on failure.
bool putFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

} // namespace tovarel::testing
