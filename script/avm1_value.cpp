// Conversions between ActionScript 1/2 value kinds.
#include "script/avm1_value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace tovarel::avm1 {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Leading whitespace is skipped first. If nothing else is left, versions before 5 give 0. Versions
// 5 and 6 give 0 only for an empty string and NaN for whitespace alone. From 7, both give NaN. A
// "0x" prefix is read as base-16 integer digits, so "0x1F" gives 31. Trailing whitespace is
// allowed, so " 12 " gives 12. Any other leftover text gives NaN from version 5 and 0 before it,
// so "12px" gives NaN or 0.
double textNumber(const std::string& text, int version) {
    std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return version >= 5 ? (version >= 7 || !text.empty() ? kNaN : 0) : 0;
    const char* begin = text.c_str() + first;
    char* end = nullptr;
    double number = 0;
    if ((begin[0] == '0') && (begin[1] == 'x' || begin[1] == 'X'))
        number = static_cast<double>(std::strtoll(begin + 2, &end, 16));
    else
        number = std::strtod(begin, &end);
    if (end == begin)
        return version >= 5 ? kNaN : 0;
    while (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n')
        ++end;
    return *end == '\0' ? number : (version >= 5 ? kNaN : 0);
}

} // namespace

std::string numberText(double number) {
    if (std::isnan(number))
        return "NaN";
    if (std::isinf(number))
        return number > 0 ? "Infinity" : "-Infinity";
    // Whole numbers below 1e15 print with no point. The test `number == 0` is also true for -0, so
    // -0 prints as "0". Other numbers use 15 significant digits: 0.1 prints "0.1" and 1e20 prints
    // "1e+20".
    if (number == std::floor(number) && std::fabs(number) < 1e15) {
        char text[32];
        std::snprintf(text, sizeof text, "%.0f", number == 0 ? 0.0 : number);
        return text;
    }
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", number);
    return text;
}

double toNumber(const Value& value, int version) {
    switch (value.type) {
    case Value::Type::Undefined:
    // From version 7, undefined and null convert to NaN; before it they convert to 0. An object is
    // always NaN here, since no method of it is called.
    case Value::Type::Null: return version >= 7 ? kNaN : 0;
    case Value::Type::Boolean: return value.boolean ? 1 : 0;
    case Value::Type::Number: return value.number;
    case Value::Type::String: return textNumber(value.string, version);
    case Value::Type::Object: return kNaN;
    }
    return kNaN;
}

bool toBoolean(const Value& value, int version) {
    switch (value.type) {
    case Value::Type::Undefined:
    case Value::Type::Null: return false;
    case Value::Type::Boolean: return value.boolean;
    case Value::Type::Number: return value.number != 0 && !std::isnan(value.number);
    case Value::Type::String:
        // From version 7, a string is true whenever it is non-empty. Before that it goes through
        // its number, so "abc" is false and "2" is true.
        if (version >= 7)
            return !value.string.empty();
        {
            const double number = textNumber(value.string, version);
            return number != 0 && !std::isnan(number);
        }
    case Value::Type::Object: return true;
    }
    return false;
}

std::string toText(const Value& value, int version) {
    switch (value.type) {
    // Before version 7, undefined prints as an empty string.
    case Value::Type::Undefined: return version >= 7 ? "undefined" : "";
    case Value::Type::Null: return "null";
    case Value::Type::Boolean: return value.boolean ? "true" : "false";
    case Value::Type::Number: return numberText(value.number);
    case Value::Type::String: return value.string;
    case Value::Type::Object: return "[object Object]";
    }
    return {};
}

bool strictlyEqual(const Value& a, const Value& b) {
    if (a.type != b.type)
        return false;
    switch (a.type) {
    case Value::Type::Undefined:
    case Value::Type::Null: return true;
    case Value::Type::Boolean: return a.boolean == b.boolean;
    case Value::Type::Number: return a.number == b.number;
    case Value::Type::String: return a.string == b.string;
    case Value::Type::Object: return a.object == b.object;
    }
    return false;
}

// For example, bounded(NaN, 0, 5) gives 0, bounded(7, 0, 5) gives 5, and bounded(-2, 0, 5) gives
// 0.
double bounded(double number, double low, double high) {
    if (std::isnan(number))
        return low;
    return number < low ? low : number > high ? high : number;
}

// The number is truncated and wrapped modulo 2^32, and the bits are then read as signed.
// 4294967297 gives 1, 2147483648 gives -2147483648, and -1 wraps to 4294967295, which reads back
// as -1. NaN and the infinities give 0.
std::int32_t toInt32(double number) {
    if (!std::isfinite(number))
        return 0;
    const double wrapped = std::fmod(std::trunc(number), 4294967296.0);
    const auto bits = static_cast<std::uint32_t>(static_cast<std::int64_t>(wrapped < 0 ? wrapped + 4294967296.0 : wrapped));
    return static_cast<std::int32_t>(bits);
}

} // namespace tovarel::avm1
