// The comparisons by which list columns sort, as tables of cells.
#include "ui/list_compare.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tovarel {
namespace {

int sign(int value) { return (value > 0) - (value < 0); }

TEST(ListCompareTest, EveryTypeOnItsCases) {
    const struct {
        ColumnType type;
        const char* a;
        const char* b;
        int expected; // sign of the ascending comparison
    } cases[] = {
        {ColumnType::Number, "10", "9", 1},                // 10 after 9 as numbers...
        {ColumnType::Text, "10", "9", -1},                 // ...before 9 as text
        {ColumnType::Number, "44.1 kHz", "22.1 kHz", 1},   // the number before the unit
        {ColumnType::Number, "640 x 480", "640 x 200", 0}, // the width alone
        {ColumnType::Number, "abc", "0", 0},               // no number reads 0
        {ColumnType::MinutesSeconds, "01:59", "02:00", -1},
        {ColumnType::MinutesSeconds, "10:00", "9:59", 1},
        {ColumnType::MinutesSeconds, "0159", "02:00", -1}, // no separator: before every time
        {ColumnType::MinutesSeconds, "02:00", "0200", 1},
        {ColumnType::MinutesSeconds, "", "x", 0},          // two cells without a time are equal
        {ColumnType::MinutesSeconds, "", "--:--", -1},     // "--:--" reads as 00:00
        {ColumnType::HoursMinutesSeconds, "01:00:00", "00:59:59", 1},
        {ColumnType::HoursMinutesSeconds, "01:00", "00:59:59", -1},
        {ColumnType::Size, "1.5 M", "1000 K", 1},
        {ColumnType::Size, "1G", "1023 M", 1},
        {ColumnType::Size, "2 T", "2048 G", 0},
        {ColumnType::Size, "12 B", "12", 0},               // another letter counts as 1
        {ColumnType::DashedTriple, "2010-03-31", "2010-04-01", -1},
        {ColumnType::DashedTriple, "2011-01-01", "2010-12-31", 1},
        {ColumnType::DashedTriple, "2010-03", "2010-04-01", -1},
        {ColumnType::Text, "Alpha", "beta", -1},           // collation, not byte order within a case
        {ColumnType::Text, "same", "same", 0},
        {ColumnType::Text, "a.swf", "b.swf", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sign(compareCells(c.type, c.a, c.b, true)), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(sign(compareCells(c.type, c.a, c.b, false)), -c.expected) << "descending negates: " << c.a;
    }
}

// Cells without a time (an FLV row's empty Length, "--:--") must not make the order depend on
// where they stand: every order of the same cells sorts the same way.
TEST(ListCompareTest, SortingWithCellsWithoutATimeIsConsistent) {
    std::vector<std::string> cells = {"03:00", "", "01:00", "--:--", "02:00", "00:30"};
    std::sort(cells.begin(), cells.end());
    std::vector<std::string> first;
    do {
        std::vector<std::string> sorted = cells;
        std::stable_sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
            return compareCells(ColumnType::MinutesSeconds, a, b, true) < 0;
        });
        EXPECT_EQ(sorted, (std::vector<std::string>{"", "--:--", "00:30", "01:00", "02:00", "03:00"}));
    } while (std::next_permutation(cells.begin(), cells.end()));
}

TEST(ListCompareTest, TripleDifferenceIsTheFirstNonzeroOne) {
    EXPECT_EQ(compareCells(ColumnType::DashedTriple, "2010-05-01", "2010-02-28", true), 3);
    EXPECT_EQ(compareCells(ColumnType::MinutesSeconds, "03:10", "01:05", true), 125);
}

} // namespace
} // namespace tovarel
