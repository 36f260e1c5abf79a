// Searching a folder tree for SWF and FLV files, the way the desktop program's Add Folder does.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tovarel {

// The SWF and FLV files of a folder tree: the folder's own files before its sub-folders (depth
// first, names in byte order); within a folder the ".swf" files, then the ".flv" files (any letter
// case), then symbolic links whose target is an SWF or FLV file (given as the target's path).
// Symbolic links to folders are not followed, so a tree with link loops ends. Files whose names
// `alsoTake` accepts (packed collections, for the command line) come in each folder after those,
// then links to such files.
std::vector<std::string> searchFolder(const std::string& folder,
                                      const std::function<bool(std::string_view)>& alsoTake = {});

// True for a name ending in ".swf" or ".flv", in any letter case.
bool isMovieName(std::string_view path);

} // namespace tovarel
