// Why a piece of engine work failed: one record that the extractors, the transcoder, the command
// line and the desktop all use.
#pragma once

#include <string>
#include <string_view>

namespace tovarel {

enum class FailureKind {
    None,
    Unreadable,         // the source cannot be opened or read, or it changed while it was read
    NotASource,         // not an SWF movie or FLV clip at all
    Damaged,            // of its kind, but damaged beyond use
    NoSound,            // holds no sound at all
    UnsupportedSound,   // holds sound, in a format that cannot be converted (G.711, Speex)
    CannotCreateOutput, // an output folder or file cannot be created
    WriteFailed,        // the disk is full or reported an error while writing
    DecodingFailed,     // the decoding library failed or could not be started
    OutOfMemory,
    Cancelled,
};

struct Failure {
    FailureKind kind = FailureKind::None;
    int systemError = 0; // errno, where the system gave one
    std::string where;   // the tag, sound, file or offset concerned, when known
    std::string text;    // one short line for people: "cannot read the file: Input/output error"

    explicit operator bool() const { return kind != FailureKind::None; }
    // True when nothing could be read from the source: it was never loaded as a movie or clip.
    bool sourceUnusable() const {
        return kind == FailureKind::Unreadable || kind == FailureKind::NotASource || kind == FailureKind::Damaged;
    }
};

// The kind as scripts read it ("unreadable", "no-sound", ...): stable names for `--json`.
std::string_view failureKindName(FailureKind kind);

// `text`, followed by ": " and the system's words for `systemError` when there is one.
Failure failureOf(FailureKind kind, std::string text, int systemError = 0, std::string where = {});

} // namespace tovarel
