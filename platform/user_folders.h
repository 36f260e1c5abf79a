// Folders the system names for us: the user's documents folder and the program's own folder.
#pragma once

#include <optional>
#include <string>

namespace tovarel::platform {

// The user's documents folder, created when missing, ending in "/": XDG_DOCUMENTS_DIR (from the
// environment or the user-dirs file), else $HOME/Documents. None when it cannot be found or made.
std::optional<std::string> documentsFolder();

// The folder of the running program's executable, ending in "/".
std::optional<std::string> programFolder();

} // namespace tovarel::platform
