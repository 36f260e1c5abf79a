// Why an SWF file could not be loaded.
#include "swf/swf_load_error.h"

#include <cstring>

namespace tovarel {

// The errno text is used only when systemError is nonzero, and only the CannotOpen and ReadFailed
// lines include it; every other line is fixed.
std::string describeSwfLoadError(SwfLoadError error, int systemError) {
    const std::string reason = systemError != 0 ? std::strerror(systemError) : "unknown error";
    switch (error) {
    case SwfLoadError::None:
        return "no error";
    case SwfLoadError::CannotOpen:
        return "cannot open the file: " + reason;
    case SwfLoadError::ReadFailed:
        return "cannot read the file: " + reason;
    case SwfLoadError::ChangedWhileRead:
        return "cannot read the file: it became shorter while it was read";
    case SwfLoadError::ShorterThanHeader:
        return "not an SWF movie: the file is shorter than the 8-byte SWF header";
    case SwfLoadError::BadSignature:
        return "not an SWF movie: the file does not start with FWS, CWS or ZWS";
    case SwfLoadError::DeclaredLengthTooSmall:
        // The "20 bytes or less" matches load, which rejects declared lengths below
        // kSwfMinimumLength (21).
        return "damaged SWF movie: the header declares a length of 20 bytes or less";
    case SwfLoadError::BodyTooShort:
        return "damaged SWF movie: the file ends inside the movie header";
    case SwfLoadError::NothingDecompressed:
        return "damaged SWF movie: the compressed body cannot be decompressed";
    case SwfLoadError::TruncatedMovieHeader:
        return "damaged SWF movie: the movie header runs past the end of the data";
    case SwfLoadError::OutOfMemory:
        return "not enough memory to load the movie";
    }
    // Reached only when error holds a value outside the listed enumerators, since every listed
    // case returns.
    return "unknown error";
}

Failure swfLoadFailure(SwfLoadError error, int systemError) {
    // Damaged is the starting kind, so DeclaredLengthTooSmall, BodyTooShort, NothingDecompressed
    // and TruncatedMovieHeader all report as Damaged without being listed.
    FailureKind kind = FailureKind::Damaged;
    switch (error) {
    case SwfLoadError::None: kind = FailureKind::None; break;
    case SwfLoadError::CannotOpen:
    case SwfLoadError::ReadFailed:
    case SwfLoadError::ChangedWhileRead: kind = FailureKind::Unreadable; break;
    case SwfLoadError::ShorterThanHeader:
    case SwfLoadError::BadSignature: kind = FailureKind::NotASource; break;
    case SwfLoadError::OutOfMemory: kind = FailureKind::OutOfMemory; break;
    default: break; // the rest: a damaged movie
    }
    // systemError passes through unchanged, so the ChangedWhileRead that extract builds with 0
    // carries no errno and reads "it became shorter while it was read".
    return Failure{kind, systemError, {}, describeSwfLoadError(error, systemError)};
}

} // namespace tovarel
