// How long engine work reports its progress and learns that the user cancelled it.
#pragma once

#include <cstdint>
#include <string_view>

namespace tovarel {

// Implemented by the desktop progress window, the command line's progress display and tests.
// Every report is shown at once and followed by `pump`, which lets the implementation keep its
// user interface alive (the desktop runs its event loop there): callers only report. Cancelling
// comes one way, through `cancelled`.
class Progress {
public:
    virtual ~Progress() = default;

    // Shows a status text such as "Loading SWF...".
    void setStatus(std::string_view text) {
        showStatus(text);
        pump();
    }
    // Moves the phase bar back to its start.
    void resetPhase() {
        showPhaseReset();
        pump();
    }
    // Starts a phase of `total` units (bytes, in practice) with the caption shown beside it.
    void beginPhase(std::uint64_t total, std::string_view caption) {
        showPhase(total, caption);
        pump();
    }
    // Reports that `done` units of the current phase are finished.
    void setPhasePosition(std::uint64_t done) {
        showPosition(done);
        pump();
    }
    // True once the user asked to stop; long loops test it after every step.
    virtual bool cancelled() const = 0;

protected:
    virtual void showStatus(std::string_view text) = 0;
    virtual void showPhaseReset() = 0;
    virtual void showPhase(std::uint64_t total, std::string_view caption) = 0;
    virtual void showPosition(std::uint64_t done) = 0;
    // Stands for the desktop's message pump: runs after each report.
    virtual void pump() = 0;
};

// Reports nowhere and is never cancelled.
class NullProgress final : public Progress {
public:
    bool cancelled() const override { return false; }

protected:
    void showStatus(std::string_view) override {}
    void showPhaseReset() override {}
    void showPhase(std::uint64_t, std::string_view) override {}
    void showPosition(std::uint64_t) override {}
    void pump() override {}
};

} // namespace tovarel
