// The first refusal of the disk during a conversion. Once a write or a creation fails for lack of
// room or an I/O error, the conversion fails, with the reason the disk gave first.
#pragma once

#include <cerrno>

namespace tovarel {

struct StorageFailure {
    bool failed = false;
    int error = 0; // errno of the first failure; EIO when it came without one

    void note(int errorNumber) {
        if (failed)
            return;
        failed = true;
        error = errorNumber != 0 ? errorNumber : EIO;
    }
};

} // namespace tovarel
