// The comparisons by which list columns sort.
#include "ui/list_compare.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace tovarel {
namespace {

int sign(double value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

// The number a cell starts with ("44.1 kHz" gives 44.1), read the same in every locale (strtod
// would stop at the '.' in de_DE); 0 when it starts with none. `rest` is left after the number.
double leadingNumber(const std::string& text, const char** rest = nullptr) {
    const char* p = text.c_str();
    const char* end = p + text.size();
    while (p != end && (*p == ' ' || *p == '\t'))
        ++p;
    if (p != end && *p == '+')
        ++p;
    double number = 0;
    const auto result = std::from_chars(p, end, number);
    if (rest)
        *rest = result.ec == std::errc() ? result.ptr : p;
    return result.ec == std::errc() ? number : 0.0;
}

int compareText(const std::string& a, const std::string& b) { return std::strcoll(a.c_str(), b.c_str()); }

int compareNumbers(const std::string& a, const std::string& b) { return sign(leadingNumber(a) - leadingNumber(b)); }

double sizeValue(const std::string& text) {
    const char* end = nullptr;
    const double number = leadingNumber(text, &end);
    if (*end == ' ')
        ++end;
    switch (*end) {
    case 'K': case 'k': return number * 1024.0;
    case 'M': case 'm': return number * 1048576.0;
    case 'G': case 'g': return number * 1073741824.0;
    case 'T': case 't': return number * 1099511627776.0;
    default: return number;
    }
}

int compareSizes(const std::string& a, const std::string& b) { return sign(sizeValue(a) - sizeValue(b)); }

// The integers of `count` fields separated by `separator`, or nothing when a separator is missing.
template <std::size_t Count>
std::optional<std::array<long, Count>> fields(const std::string& text, char separator) {
    std::array<long, Count> values{};
    const char* p = text.c_str();
    for (std::size_t i = 0; i < Count; ++i) {
        values[i] = std::atol(p);
        if (i + 1 < Count) {
            p = std::strchr(p, separator);
            if (!p)
                return std::nullopt;
            ++p;
        }
    }
    return values;
}

int clampToInt(long value) { return value < -1'000'000'000 ? -1'000'000'000 : value > 1'000'000'000 ? 1'000'000'000 : static_cast<int>(value); }

// A cell that does not hold the fields sorts before every cell that does (two such cells are
// equal), so that the order stays consistent whatever the cells hold: an FLV row's empty Length
// cell, "--:--".
template <std::size_t N, typename Compare>
int compareFields(const std::string& a, const std::string& b, char separator, Compare compare) {
    const auto x = fields<N>(a, separator), y = fields<N>(b, separator);
    if (!x || !y)
        return (x ? 1 : 0) - (y ? 1 : 0);
    return compare(*x, *y);
}

int compareDashed(const std::string& a, const std::string& b) {
    return compareFields<3>(a, b, '-', [](const auto& x, const auto& y) {
        for (std::size_t i = 0; i < 3; ++i) {
            if (x[i] != y[i])
                return clampToInt(x[i] - y[i]);
        }
        return 0;
    });
}

int compareMinutesSeconds(const std::string& a, const std::string& b) {
    return compareFields<2>(a, b, ':', [](const auto& x, const auto& y) { return clampToInt((x[0] - y[0]) * 60 + (x[1] - y[1])); });
}

int compareHoursMinutesSeconds(const std::string& a, const std::string& b) {
    return compareFields<3>(a, b, ':', [](const auto& x, const auto& y) {
        return clampToInt(((x[0] - y[0]) * 60 + (x[1] - y[1])) * 60 + (x[2] - y[2]));
    });
}

} // namespace

int compareCells(ColumnType type, std::string_view a, std::string_view b, bool ascending) {
    const std::string x(a), y(b);
    int result;
    switch (type) {
    case ColumnType::Number: result = compareNumbers(x, y); break;
    case ColumnType::Size: result = compareSizes(x, y); break;
    case ColumnType::DashedTriple: result = compareDashed(x, y); break;
    case ColumnType::MinutesSeconds: result = compareMinutesSeconds(x, y); break;
    case ColumnType::HoursMinutesSeconds: result = compareHoursMinutesSeconds(x, y); break;
    default: result = compareText(x, y); break;
    }
    return ascending ? result : -result;
}

} // namespace tovarel
