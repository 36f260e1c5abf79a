// The plain language helpers both script machines compute with: text, slices, Math and sorting,
// on values already converted (each machine gives its own defaults for arguments not passed).
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tovarel::language {

// A start and end of a slice, negative counting from the end, as Flash takes them.
std::pair<std::size_t, std::size_t> sliceRange(double start, double end, std::size_t size);

// String methods.
std::string charAt(const std::string& text, double at);
double charCodeAt(const std::string& text, double at);
double indexOf(const std::string& text, const std::string& sought, double from, bool last);
std::string substr(const std::string& text, double start, double count);
std::string substring(const std::string& text, double start, double end);
std::string changeCase(std::string text, bool upper);
// Pieces of `text` between separators (each character when the separator is empty), at most `most`.
std::vector<std::string> split(const std::string& text, const std::string& separator, std::size_t most);
std::string fromCharCodes(const std::vector<double>& codes);
// A number written in a radix from 2 to 36: its integer part (another radix: as written in 10).
std::string numberInRadix(double number, double radix);

// Math functions by name: none when `name` is not one. `random` is what Math.random gives.
std::optional<double> math(std::string_view name, const std::vector<double>& args, double random);

// A merge sort that stays within its vectors whatever the comparison answers (a script's
// comparison need not be consistent, which the standard sorts require).
template <typename T, typename Less>
void mergeSort(std::vector<T>& items, const Less& less) {
    std::vector<T> merged(items.size());
    for (std::size_t width = 1; width < items.size(); width *= 2) {
        for (std::size_t from = 0; from < items.size(); from += 2 * width) {
            const std::size_t middle = std::min(from + width, items.size()), end = std::min(from + 2 * width, items.size());
            std::size_t a = from, b = middle, out = from;
            while (a < middle && b < end)
                merged[out++] = less(items[b], items[a]) ? items[b++] : items[a++];
            while (a < middle)
                merged[out++] = items[a++];
            while (b < end)
                merged[out++] = items[b++];
        }
        items.swap(merged);
    }
}

} // namespace tovarel::language
