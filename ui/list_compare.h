// The comparisons by which list columns sort: text, number, size, dashed triple, m:s and h:m:s.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tovarel {

// Column value types, by their code.
enum class ColumnType : std::int32_t {
    Text = 0,           // locale collation, case-sensitive
    Number = 1,         // the leading decimal number ("44.1 kHz" reads 44.1, "640 x 480" reads 640)
    Size = 2,           // a number, at most one space, a unit letter K/M/G/T (powers of 1024)
    DashedTriple = 3,   // x-y-z, such as 2010-03-31
    MinutesSeconds = 4, // m:s
    HoursMinutesSeconds = 5, // h:m:s
};

inline constexpr int kMaxTypedColumns = 100; // columns from here on always sort as text

// Compares two cell texts by the column type: negative, zero or positive as a sorts before, with
// or after b in ascending order; descending negates. Cells that lack a separator their type needs
// (types 3 to 5) compare equal to everything; unparsable numbers read as 0.
int compareCells(ColumnType type, std::string_view a, std::string_view b, bool ascending);

} // namespace tovarel
