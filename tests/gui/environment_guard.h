// Environment variables set for one test and put back as they were at its end.
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <optional>
#include <utility>
#include <vector>

namespace tovarel::testing {

// Sets environment variables for one test and puts the old values back at the end.
class EnvironmentGuard {
public:
    explicit EnvironmentGuard(std::vector<const char*> names) : names_(std::move(names)) {
        for (const char* name : names_)
            saved_.push_back(qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt);
    }
    ~EnvironmentGuard() {
        for (std::size_t i = 0; i < names_.size(); ++i)
            set(names_[i], saved_[i] ? saved_[i]->constData() : nullptr);
    }
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

    // Sets `name` to `value`, or unsets it for null.
    static void set(const char* name, const char* value) {
        if (value)
            qputenv(name, QByteArray(value));
        else
            qunsetenv(name);
    }

private:
    std::vector<const char*> names_;
    std::vector<std::optional<QByteArray>> saved_;
};

} // namespace tovarel::testing
