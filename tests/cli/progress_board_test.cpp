// The one-line progress display: files done and each running job's phase.
#include "cli/progress_board.h"

#include <gtest/gtest.h>

namespace tovarel::cli {
namespace {

TEST(ProgressBoardTest, LineShowsDoneCountAndRunningJobs) {
    // The 10 is the total shown in brackets; job slots 0 and 1 are used below.
    ProgressBoard board(2, 10, false, stderr);
    EXPECT_EQ(board.line(200), "[0/10]");
    board.startSource(0, "/archive/games/intro.swf");
    board.setStatus(0, "Loading SWF...");
    board.startSource(1, "talk.flv");
    board.setPhase(1, "Converting to MP3...", 400);
    board.setPosition(1, 100);
    // Each job shows its file name without folders, and a position of 100 out of 400 gives 25%.
    EXPECT_EQ(board.line(200), "[0/10]  intro.swf: Loading SWF...  talk.flv: Converting to MP3... 25%");
    board.setPosition(1, 9000); // past the total: 100% at most
    board.finishSource(0);
    board.sourceReported();
    EXPECT_EQ(board.line(200), "[1/10]  talk.flv: Converting to MP3... 100%");
    // "[1/10]  talk" is exactly 12 characters.
    EXPECT_EQ(board.line(12), "[1/10]  talk") << "cut to the terminal's width";
    board.setPhase(1, "Decoding FLV...", 0);
    // A phase with total 0 shows no percentage.
    EXPECT_EQ(board.line(200), "[1/10]  talk.flv: Decoding FLV...") << "no percentage of an empty phase";
}

} // namespace
} // namespace tovarel::cli
