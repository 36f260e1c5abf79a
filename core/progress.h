// How long engine work reports its progress and learns that the user cancelled it.
#pragma once

#include <cstdint>
#include <string_view>

namespace tovarel {

// Implemented by the desktop progress window, the command line's progress display and tests.
// Every call that reports progress is followed by `pump`, which lets the implementation keep
// its user interface alive (the desktop runs its event loop there).
class Progress {
public:
    virtual ~Progress() = default;

    // Shows a status text such as "Loading SWF...".
    virtual void setStatus(std::string_view text) = 0;
    // Moves the phase bar back to its start.
    virtual void resetPhase() = 0;
    // Starts a phase of `total` units (bytes, in practice) with the caption shown beside it.
    virtual void beginPhase(std::uint64_t total, std::string_view caption) = 0;
    // Reports that `done` units of the current phase are finished.
    virtual void setPhasePosition(std::uint64_t done) = 0;
    // True once the user asked to stop; long loops test it after every step.
    virtual bool cancelled() const = 0;
    // Stands for the desktop's message pump: called after each progress report.
    virtual void pump() = 0;
};

// Reports nowhere and is never cancelled.
class NullProgress final : public Progress {
public:
    void setStatus(std::string_view) override {}
    void resetPhase() override {}
    void beginPhase(std::uint64_t, std::string_view) override {}
    void setPhasePosition(std::uint64_t) override {}
    bool cancelled() const override { return false; }
    void pump() override {}
};

} // namespace tovarel
