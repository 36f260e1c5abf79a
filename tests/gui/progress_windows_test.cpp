// The progress windows: the phase arithmetic (plain), the labels and bars, Cancel.
#include "app/add_progress_window.h"
#include "app/convert_progress_window.h"
#include "tests/gui/screenshot.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

namespace tovarel {
namespace {

TEST(PhaseProgressTest, LabelAndBarOnlyGrow) {
    PhaseProgress phase;
    phase.begin(10'000, "Converting to MP3...", 400);
    const struct {
        std::uint64_t done;
        std::optional<std::string> label;
        std::optional<int> bar;
    } steps[] = {
        {50, std::nullopt, 2},                          // 0%: the bare caption stays
        {100, "Converting to MP3...1%", 4},
        {100, std::nullopt, std::nullopt},              // the same position changes nothing
        {90, std::nullopt, std::nullopt},               // nor does a smaller one
        {4567, "Converting to MP3...45%", 182},
        {99'999, "Converting to MP3...100%", 400},      // past the total: 100% and the bar's end
        {100'000, std::nullopt, std::nullopt},
    };
    for (const auto& step : steps) {
        const auto change = phase.advance(step.done);
        EXPECT_EQ(change.label, step.label) << step.done;
        EXPECT_EQ(change.barPosition, step.bar) << step.done;
    }
}

// Totals below 100 units or below the bar's width would make a unit of zero; they count exactly.
TEST(PhaseProgressTest, SmallTotalsNeverDivideByZero) {
    PhaseProgress phase;
    phase.begin(40, "Decoding SWF...", 400);
    EXPECT_EQ(phase.advance(10).label, "Decoding SWF...25%");
    EXPECT_EQ(phase.lastBarPosition(), 100);
    EXPECT_EQ(phase.advance(40).label, "Decoding SWF...100%");
    phase.begin(0, "Decoding FLV...", 400);
    EXPECT_EQ(phase.advance(0).label, "Decoding FLV...100%");
    phase.begin(300, "x", 0); // a bar of no width
    EXPECT_EQ(phase.advance(300).barPosition, 1);
}

TEST(ConvertProgressWindowTest, DrivenAsTheEngineDrivesIt) {
    QWidget owner;
    owner.resize(627, 525);
    ConvertProgressWindow window(&owner);
    window.show();
    window.setStatus("Loading SWF...");
    EXPECT_EQ(window.statusLabel()->text(), "Loading SWF...");
    window.beginPhase(1'000'000, "Decoding SWF...");
    EXPECT_EQ(window.statusLabel()->text(), "Decoding SWF...");
    EXPECT_EQ(window.phaseBar()->maximum(), window.phaseBar()->width());
    window.setPhasePosition(500'000);
    EXPECT_EQ(window.statusLabel()->text(), "Decoding SWF...50%");
    EXPECT_EQ(window.phaseBar()->value(), window.phaseBar()->width() / 2);
    window.setBatchFile(3, 7, "movie.swf");
    EXPECT_EQ(window.batchLabel()->text(), "[3/7] Converting movie.swf...");
    EXPECT_EQ(window.batchBar()->maximum(), 7);
    EXPECT_EQ(window.batchBar()->value(), 3);
    testing::saveScreenshot(window, "convert-progress-window");
    window.resetPhase();
    EXPECT_EQ(window.phaseBar()->value(), 0);

    EXPECT_FALSE(window.cancelled());
    window.cancelButton()->click();
    window.pump();
    EXPECT_TRUE(window.cancelled());
    EXPECT_TRUE(window.isVisible()) << "Cancel leaves the window open until its owner closes it";
}

TEST(AddProgressWindowTest, CancelOnlyRaisesTheFlag) {
    AddProgressWindow window(nullptr);
    window.show();
    window.label()->setText("Adding file 3 of 10...");
    window.bar()->setRange(0, 10);
    window.bar()->setValue(3);
    testing::saveScreenshot(window, "add-progress-window");
    window.cancelButton()->click();
    EXPECT_TRUE(window.isCancelled());
    EXPECT_TRUE(window.isVisible());
    window.finish();
    EXPECT_FALSE(window.isVisible());
}

// Closed by the window system (its close button, a keyboard shortcut), the window would take its
// Cancel button with it and leave the main window disabled: the request cancels instead.
TEST(AddProgressWindowTest, ACloseRequestCancelsAndTheWindowStays) {
    AddProgressWindow window(nullptr);
    window.show();
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isCancelled());
    EXPECT_TRUE(window.isVisible());
    window.finish();
    EXPECT_FALSE(window.isVisible());
}

} // namespace
} // namespace tovarel
