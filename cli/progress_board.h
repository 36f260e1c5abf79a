// The progress display of the command line: files done and the phase of every running job, on
// one line of the terminal that is redrawn in place.
#pragma once

#include "core/progress.h"

#include <cstdint>
#include <cstdio>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace tovarel::cli {

class ProgressBoard {
public:
    // `enabled` false: nothing is ever drawn (standard error is not a terminal, or --quiet).
    ProgressBoard(std::size_t jobs, std::size_t total, bool enabled, std::FILE* terminal);

    // What job `slot` works on now.
    void startSource(std::size_t slot, const std::string& name);
    void setPhase(std::size_t slot, std::string_view caption, std::uint64_t total);
    void setPosition(std::size_t slot, std::uint64_t done);
    void setStatus(std::size_t slot, std::string_view text);
    void finishSource(std::size_t slot);
    void sourceReported();

    // The line as it would be drawn, cut to `width` characters.
    std::string line(std::size_t width) const;
    // Draws the line again (at most every 100 ms unless forced); clear() removes it so that other
    // output can be written.
    void draw(bool force = false);
    void clear();

private:
    struct Slot {
        std::string name;
        std::string caption;
        std::uint64_t total = 0;
        bool busy = false;
    };
    mutable std::mutex mutex_;
    std::vector<Slot> slots_;
    // Each slot's position, which a job reports after every tag: kept apart from the mutex, so
    // that reporting costs no lock.
    std::vector<std::atomic<std::uint64_t>> done_;
    std::size_t total_;
    std::size_t reported_ = 0;
    bool enabled_;
    std::FILE* terminal_;
    bool drawn_ = false;
    std::int64_t lastDraw_ = 0;
};

// The Progress a job reports to: its slot of the board, and the interruption flag.
class JobProgress final : public Progress {
public:
    JobProgress(ProgressBoard& board, std::size_t slot) : board_(board), slot_(slot) {}
    // Ctrl+C.
    bool cancelled() const override;

protected:
    void showStatus(std::string_view text) override { board_.setStatus(slot_, text); }
    void showPhaseReset() override { board_.setPosition(slot_, 0); }
    void showPhase(std::uint64_t total, std::string_view caption) override { board_.setPhase(slot_, caption, total); }
    void showPosition(std::uint64_t done) override { board_.setPosition(slot_, done); }
    void pump() override {}

private:
    ProgressBoard& board_;
    std::size_t slot_;
};

} // namespace tovarel::cli
