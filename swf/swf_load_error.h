// Why an SWF file could not be loaded.
#pragma once

#include "core/failure.h"

#include <string>

namespace tovarel {

enum class SwfLoadError {
    None,
    CannotOpen,           // the file could not be opened
    ReadFailed,           // the system reported a read error
    ChangedWhileRead,     // the file became shorter while it was read
    ShorterThanHeader,    // fewer than the 8 header bytes
    BadSignature,         // not "FWS", "CWS" or "ZWS"
    DeclaredLengthTooSmall,
    BodyTooShort,         // a header-only read found fewer body bytes than the header needs
    NothingDecompressed,  // the compressed body yields no byte at all
    TruncatedMovieHeader, // the frame rectangle, rate or count runs past the data
    OutOfMemory,
};

// One line saying what is wrong, for messages and reports; `systemError` is the errno of the
// failed open or read, when there was one.
std::string describeSwfLoadError(SwfLoadError error, int systemError);
// The failure record of a load error: its kind, errno and line.
Failure swfLoadFailure(SwfLoadError error, int systemError);

} // namespace tovarel
