// The program's help: an HTML document shown in the program's own window "Tovarel Help".
#pragma once

namespace tovarel {

inline constexpr const char* kHelpWindowTitle = "Tovarel Help";

// Brings an open help window to the front, or opens one (maximised when asked).
void openHelp(bool maximised = false);
// Closes the help window when one is open.
void closeHelp();

} // namespace tovarel
