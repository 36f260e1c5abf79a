// Ctrl+C and SIGTERM: the first one asks the running conversions to stop (they remove their
// outputs); a second one ends the program at once.
#pragma once

namespace tovarel::cli {

// Installs the handlers for SIGINT and SIGTERM.
void watchForInterruption();
// True once SIGINT or SIGTERM arrived.
bool interrupted();

} // namespace tovarel::cli
