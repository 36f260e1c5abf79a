// The comparisons by which list columns sort, as tables of cells.
#include "ui/list_compare.h"

#include <gtest/gtest.h>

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
        {ColumnType::MinutesSeconds, "0159", "02:00", 0},  // a missing separator compares equal
        {ColumnType::MinutesSeconds, "02:00", "0200", 0},
        {ColumnType::HoursMinutesSeconds, "01:00:00", "00:59:59", 1},
        {ColumnType::HoursMinutesSeconds, "01:00", "00:59:59", 0},
        {ColumnType::Size, "1.5 M", "1000 K", 1},
        {ColumnType::Size, "1G", "1023 M", 1},
        {ColumnType::Size, "2 T", "2048 G", 0},
        {ColumnType::Size, "12 B", "12", 0},               // another letter counts as 1
        {ColumnType::DashedTriple, "2010-03-31", "2010-04-01", -1},
        {ColumnType::DashedTriple, "2011-01-01", "2010-12-31", 1},
        {ColumnType::DashedTriple, "2010-03", "2010-04-01", 0},
        {ColumnType::Text, "Alpha", "beta", -1},           // collation, not byte order within a case
        {ColumnType::Text, "same", "same", 0},
        {ColumnType::Text, "a.swf", "b.swf", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sign(compareCells(c.type, c.a, c.b, true)), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(sign(compareCells(c.type, c.a, c.b, false)), -c.expected) << "descending negates: " << c.a;
    }
}

TEST(ListCompareTest, TripleDifferenceIsTheFirstNonzeroOne) {
    EXPECT_EQ(compareCells(ColumnType::DashedTriple, "2010-05-01", "2010-02-28", true), 3);
    EXPECT_EQ(compareCells(ColumnType::MinutesSeconds, "03:10", "01:05", true), 125);
}

} // namespace
} // namespace tovarel
