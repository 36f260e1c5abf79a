// The program's built-in files.
#include "app/resources.h"

#include <QtGlobal>
#include <mutex>

// Outside any namespace, as Q_INIT_RESOURCE requires. A static library's resources are linked only
// when something names them, which this does.
static void registerTovarelResources() { Q_INIT_RESOURCE(tovarel); }

namespace tovarel {

void loadResources() {
    static std::once_flag once;
    std::call_once(once, registerTovarelResources);
}

} // namespace tovarel
