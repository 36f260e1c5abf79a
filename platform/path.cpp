// Splitting "/" paths into folder, file name and extension.
#include "platform/path.h"

#include <algorithm>

namespace tovarel::platform {
namespace {

// Only A to Z are mapped, so case is ignored for ASCII letters alone and every other byte,
// including those of UTF-8 sequences, must match exactly.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

std::string_view fileNamePart(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool hasExtension(std::string_view path, std::string_view extension) {
    const std::string_view name = fileNamePart(path);
    if (name.size() < extension.size())
        return false;
    // The last extension.size() characters of the name are compared, so "a/B.SWF" matches ".swf",
    // a name that is only the extension matches, and an empty extension matches every path.
    const std::string_view tail = name.substr(name.size() - extension.size());
    return std::equal(tail.begin(), tail.end(), extension.begin(), extension.end(),
                      [](char a, char b) { return lowerAscii(a) == lowerAscii(b); });
}

std::string_view withoutExtension(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // A dot before the last slash lies in a folder name, so "a.b/c" is returned whole, while
    // "a/b.tar.gz" gives "a/b.tar".
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return path;
    return path.substr(0, dot);
}

std::string_view folderPart(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash + 1);
}

std::string joinPath(std::string_view folder, std::string_view name) {
    std::string joined(folder);
    // An empty folder adds no slash, so joinPath("", "x") is "x".
    if (!joined.empty() && joined.back() != '/')
        joined += '/';
    joined += name;
    return joined;
}

} // namespace tovarel::platform
