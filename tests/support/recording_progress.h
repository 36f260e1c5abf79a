// A Progress for tests: records what the engine reports and can cancel at a chosen moment.
#pragma once

#include "core/progress.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tovarel::testing {

class RecordingProgress final : public Progress {
public:
    // Cancels once `positions` phase positions have been reported (never when negative).
    explicit RecordingProgress(long cancelAfterPositions = -1) : cancelAfter_(cancelAfterPositions) {}

    bool cancelled() const override { return cancelled_; }
    void cancel() { cancelled_ = true; }

    std::vector<std::string> statuses;
    std::vector<std::string> captions;
    std::vector<std::uint64_t> totals;
    std::vector<std::uint64_t> positions;
    std::vector<std::size_t> positionPhases; // the phase (index into captions) of each position
    int phaseResets = 0;
    int pumps = 0;

protected:
    void showStatus(std::string_view text) override { statuses.emplace_back(text); }
    void showPhaseReset() override { ++phaseResets; }
    void showPhase(std::uint64_t total, std::string_view caption) override {
        captions.emplace_back(caption);
        totals.push_back(total);
    }
    void showPosition(std::uint64_t done) override {
        positions.push_back(done);
        positionPhases.push_back(captions.empty() ? 0 : captions.size() - 1);
        if (cancelAfter_ >= 0 && static_cast<long>(positions.size()) >= cancelAfter_)
            cancelled_ = true;
    }
    void pump() override { ++pumps; }

private:
    long cancelAfter_;
    bool cancelled_ = false;
};

using NullProgressForTests = NullProgress;

} // namespace tovarel::testing
