// The engine's failure record.
#include "core/failure.h"

#include <array>
#include <cstring>
#include <utility>

namespace tovarel {
namespace {

struct KindName {
    FailureKind kind;
    std::string_view name;
};

// Pairs each kind with its script name. The table is searched by kind, so its order does not need
// to follow the enum.
constexpr std::array kKindNames = {
    KindName{FailureKind::None, "none"},
    KindName{FailureKind::Unreadable, "unreadable"},
    KindName{FailureKind::NotASource, "not-a-source"},
    KindName{FailureKind::Damaged, "damaged"},
    KindName{FailureKind::NoSound, "no-sound"},
    KindName{FailureKind::UnsupportedSound, "unsupported-sound"},
    KindName{FailureKind::CannotCreateOutput, "cannot-create-output"},
    KindName{FailureKind::WriteFailed, "write-failed"},
    KindName{FailureKind::DecodingFailed, "decoding-failed"},
    KindName{FailureKind::OutOfMemory, "out-of-memory"},
    KindName{FailureKind::Cancelled, "cancelled"},
};

} // namespace

// A linear search over the table. Any kind that is not in it gives "unknown".
std::string_view failureKindName(FailureKind kind) {
    for (const KindName& entry : kKindNames) {
        if (entry.kind == kind)
            return entry.name;
    }
    return "unknown";
}

// A systemError of 0 leaves the text as given. With EIO, "cannot read the file" becomes "cannot
// read the file: " followed by the system's message, and the errno is kept in the record as well.
Failure failureOf(FailureKind kind, std::string text, int systemError, std::string where) {
    if (systemError != 0)
        text += std::string(": ") + std::strerror(systemError);
    return Failure{kind, systemError, std::move(where), std::move(text)};
}

} // namespace tovarel
