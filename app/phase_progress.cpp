// The arithmetic of a progress window's phase.
#include "app/phase_progress.h"

#include <algorithm>

namespace tovarel {
namespace {

// done / total scaled to `scale`, without overflow, at most `scale`.
std::uint64_t share(std::uint64_t done, std::uint64_t total, std::uint64_t scale) {
    // A zero total, or a count at or past it, counts as complete; this keeps the division below
    // from dividing by zero and the result from passing `scale`.
    if (total == 0 || done >= total)
        return scale;
    // Working in long double keeps done times scale from overflowing 64 bits; the cast truncates,
    // e.g. done 7, total 9, scale 100 gives 77.
    return static_cast<std::uint64_t>(static_cast<long double>(done) * static_cast<long double>(scale) / static_cast<long double>(total));
}

} // namespace

void PhaseProgress::begin(std::uint64_t total, std::string caption, int barWidth) {
    caption_ = std::move(caption);
    total_ = total;
    barWidth_ = std::max(barWidth, 1);
    // Whole units of one percent and one bar pixel, e.g. total 1000 on a 200-pixel bar gives 10
    // and 5; a total below 100 or below the width makes the unit 0, and advance then falls back to
    // share.
    percentUnit_ = total / 100;
    pixelUnit_ = total / static_cast<std::uint64_t>(barWidth_);
    lastPercent_ = 0;
    lastBarPosition_ = 0;
}

PhaseProgress::Change PhaseProgress::advance(std::uint64_t done) {
    Change change;
    const std::uint64_t percent = percentUnit_ > 0 ? std::min<std::uint64_t>(done / percentUnit_, 100) : share(done, total_, 100);
    // Only growth is reported, so a smaller `done` later leaves the label and the bar as they
    // were.
    if (percent > lastPercent_) {
        lastPercent_ = static_cast<std::uint32_t>(percent);
        change.label = caption_ + std::to_string(lastPercent_) + "%";
    }
    const std::uint64_t position = pixelUnit_ > 0 ? std::min<std::uint64_t>(done / pixelUnit_, static_cast<std::uint64_t>(barWidth_))
                                                  : share(done, total_, static_cast<std::uint64_t>(barWidth_));
    if (static_cast<int>(position) > lastBarPosition_) {
        lastBarPosition_ = static_cast<int>(position);
        change.barPosition = lastBarPosition_;
    }
    return change;
}

} // namespace tovarel
