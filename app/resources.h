// The program's built-in files (help document, icon), linked in from resources/tovarel.qrc.
#pragma once

namespace tovarel {

// Makes the built-in files reachable under ":/"; safe to call any number of times.
void loadResources();

} // namespace tovarel
