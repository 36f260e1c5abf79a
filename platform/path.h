// Splitting "/" paths into folder, file name and extension.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tovarel::platform {

// The text after the last "/", or the whole path when it has none ("a/b/" gives "").
std::string_view fileNamePart(std::string_view path);

// True when the file name of `path` ends in `extension` (".swf"), ignoring letter case.
bool hasExtension(std::string_view path, std::string_view extension);

// The path without its extension (the last "." of the file name and what follows).
std::string_view withoutExtension(std::string_view path);

// The folder part of `path` including its final "/", or "" for a bare name.
std::string_view folderPart(std::string_view path);

// Joins a folder and a name with exactly one "/" between them.
std::string joinPath(std::string_view folder, std::string_view name);

} // namespace tovarel::platform
