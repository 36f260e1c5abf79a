// Text, slices and Math as ActionScript computes them.
#include "script/language_library.h"

#include "script/avm1_value.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>

namespace tovarel::language {
namespace {

// Math functions of one or two arguments.
using Unary = double (*)(double);
using Binary = double (*)(double, double);

// Builds the name-to-function table once, on first call, and hands back the same table after that.
// Round is floor(x + 0.5), so 2.5 gives 3 and -2.5 gives -2.
const std::map<std::string_view, Unary>& unaryMath() {
    static const std::map<std::string_view, Unary> table = {
        {"abs", [](double x) { return std::fabs(x); }},   {"ceil", [](double x) { return std::ceil(x); }},
        {"floor", [](double x) { return std::floor(x); }}, {"round", [](double x) { return std::floor(x + 0.5); }},
        {"sqrt", [](double x) { return std::sqrt(x); }},   {"sin", [](double x) { return std::sin(x); }},
        {"cos", [](double x) { return std::cos(x); }},     {"tan", [](double x) { return std::tan(x); }},
        {"atan", [](double x) { return std::atan(x); }},   {"asin", [](double x) { return std::asin(x); }},
        {"acos", [](double x) { return std::acos(x); }},   {"exp", [](double x) { return std::exp(x); }},
        {"log", [](double x) { return std::log(x); }},
    };
    return table;
}

// Atan2 takes y first, as Math.atan2(y, x) does.
const std::map<std::string_view, Binary>& binaryMath() {
    static const std::map<std::string_view, Binary> table = {
        {"atan2", [](double y, double x) { return std::atan2(y, x); }},
        {"pow", [](double x, double y) { return std::pow(x, y); }},
    };
    return table;
}

} // namespace

// A negative bound counts back from size. A NaN start reads as 0 and a NaN end as size. With size
// 5, start -2 and end NaN, this gives [3, 5). An end before the start yields the empty range
// [from, from).
std::pair<std::size_t, std::size_t> sliceRange(double start, double end, std::size_t size) {
    const double n = static_cast<double>(size);
    const auto clampIndex = [n](double at) { return static_cast<std::size_t>(avm1::bounded(at < 0 ? n + at : at, 0.0, n)); };
    const std::size_t from = clampIndex(std::isnan(start) ? 0 : start);
    const std::size_t to = clampIndex(std::isnan(end) ? n : end);
    return {from, std::max(from, to)};
}

// Works on bytes, not characters. A fractional index is truncated by the cast (1.7 reads byte 1).
// Any index outside the text gives an empty string.
std::string charAt(const std::string& text, double at) {
    return at >= 0 && at < static_cast<double>(text.size()) ? std::string(1, text[static_cast<std::size_t>(at)]) : std::string{};
}

// Gives the byte as 0..255 through unsigned char, and NaN outside the text.
double charCodeAt(const std::string& text, double at) {
    return at >= 0 && at < static_cast<double>(text.size()) ? static_cast<double>(static_cast<unsigned char>(text[static_cast<std::size_t>(at)]))
                                                            : std::nan("");
}

// With `last`, rfind matches an occurrence starting at or before the clamped `from`, so the search
// runs backwards. An empty `sought` is found at the start position itself.
double indexOf(const std::string& text, const std::string& sought, double from, bool last) {
    const double n = static_cast<double>(text.size());
    const auto start = static_cast<std::size_t>(avm1::bounded(from, 0.0, n));
    const std::size_t found = last ? text.rfind(sought, start) : text.find(sought, start);
    return found == std::string::npos ? -1.0 : static_cast<double>(found);
}

// A negative start counts from the end. The count is held to 0..n, and std::string::substr cuts it
// short at the text's end.
std::string substr(const std::string& text, double start, double count) {
    const double n = static_cast<double>(text.size());
    const auto from = static_cast<std::size_t>(avm1::bounded(start < 0 ? n + start : start, 0.0, n));
    return text.substr(from, static_cast<std::size_t>(avm1::bounded(count, 0.0, n)));
}

// Unlike substr, negative bounds clamp to 0 and reversed bounds are swapped: substring("hello", 4,
// 1) gives "ell".
std::string substring(const std::string& text, double start, double end) {
    const double n = static_cast<double>(text.size());
    auto from = static_cast<std::size_t>(avm1::bounded(start, 0.0, n));
    auto to = static_cast<std::size_t>(avm1::bounded(end, 0.0, n));
    if (from > to)
        std::swap(from, to);
    return text.substr(from, to - from);
}

// The unsigned char cast keeps bytes above 127 valid input for toupper and tolower.
std::string changeCase(std::string text, bool upper) {
    for (char& c : text)
        c = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(c)) : std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// With most 0 no pieces come back. A separator at the end leaves a last empty piece: "a,b," gives
// "a", "b" and "".
std::vector<std::string> split(const std::string& text, const std::string& separator, std::size_t most) {
    std::vector<std::string> pieces;
    if (separator.empty()) {
        for (std::size_t i = 0; i < text.size() && pieces.size() < most; ++i)
            pieces.emplace_back(1, text[i]);
        return pieces;
    }
    std::size_t from = 0;
    // Stops at `most` pieces even when separators remain, so the text after them is dropped.
    while (pieces.size() < most) {
        const std::size_t at = text.find(separator, from);
        pieces.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos)
            break;
        from = at + separator.size();
    }
    return pieces;
}

// Keeps only the low 8 bits of each code, so 321 becomes 65.
std::string fromCharCodes(const std::vector<double>& codes) {
    std::string made;
    for (double code : codes)
        made.push_back(static_cast<char>(avm1::toInt32(code) & 0xFF));
    return made;
}

// Radix 10, NaN and any radix outside 2..36 fall back to the ordinary decimal text. Other radixes
// drop the fraction.
std::string numberInRadix(double number, double radix) {
    if (radix == 10 || !(radix >= 2 && radix <= 36))
        return avm1::numberText(number);
    const auto base = static_cast<std::int64_t>(radix);
    // Bounding to ±9e15 keeps the value inside int64 before the cast.
    auto whole = static_cast<std::int64_t>(avm1::bounded(number, -9e15, 9e15));
    const bool negative = whole < 0;
    std::string digits;
    do {
        // The abs of the remainder gives the digit for negative values too. For 255 in radix 16,
        // the remainders are 15 and 15, which gives "ff".
        digits.insert(digits.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[std::abs(whole % base)]);
        whole /= base;
    } while (whole != 0);
    return (negative ? "-" : "") + digits;
}

// Missing arguments read as NaN. The name is looked up in the unary table, then the binary table,
// then random, then min/max.
std::optional<double> math(std::string_view name, const std::vector<double>& args, double random) {
    const double x = args.empty() ? std::nan("") : args[0];
    const double y = args.size() < 2 ? std::nan("") : args[1];
    if (const auto one = unaryMath().find(name); one != unaryMath().end())
        return one->second(x);
    if (const auto two = binaryMath().find(name); two != binaryMath().end())
        return two->second(x, y);
    if (name == "random")
        return random;
    if (name == "min" || name == "max") {
        // With no arguments, min gives Infinity and max gives -Infinity.
        if (args.empty())
            return name == "min" ? INFINITY : -INFINITY;
        double best = args[0];
        for (double each : args) {
            // This check is needed because fmin and fmax would skip a NaN; here any NaN argument
            // makes the whole result NaN.
            if (std::isnan(each))
                return std::nan("");
            best = name == "min" ? std::fmin(best, each) : std::fmax(best, each);
        }
        return best;
    }
    return std::nullopt;
}

} // namespace tovarel::language
