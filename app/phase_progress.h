// The arithmetic of a progress window's phase: the percentage in the label and the position of
// the bar, which change only when they grow.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tovarel {

class PhaseProgress {
public:
    // What a new position changes: the label's text and the bar's position, when they grew.
    struct Change {
        std::optional<std::string> label;
        std::optional<int> barPosition;
    };

    // Starts a phase of `total` units shown on a bar `barWidth` pixels wide; the label shows the
    // bare caption until the first percentage above 0.
    void begin(std::uint64_t total, std::string caption, int barWidth);
    // "Caption 45%" and the bar position for `done` units; a position beyond the total shows
    // 100% and the bar's end. Totals below 100 units (or below the bar's width) count exactly
    // instead of through a unit of zero.
    Change advance(std::uint64_t done);

    const std::string& caption() const { return caption_; }
    std::uint64_t total() const { return total_; }
    std::uint32_t lastPercent() const { return lastPercent_; }
    int lastBarPosition() const { return lastBarPosition_; }
    int barWidth() const { return barWidth_; }

private:
    std::string caption_;
    std::uint64_t total_ = 0;
    std::uint64_t percentUnit_ = 0;
    std::uint64_t pixelUnit_ = 0;
    std::uint32_t lastPercent_ = 0;
    int lastBarPosition_ = 0;
    int barWidth_ = 0;
};

} // namespace tovarel
