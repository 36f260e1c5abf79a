// What the commands print for each source: the shared failure report and source checks.
#pragma once

#include "cli/command_line.h"
#include "core/failure.h"
#include "core/job_result.h"
#include "core/skipped_sound.h"
#include "core/source_kind.h"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace tovarel::cli {

// The kind of a source path by its extension (any letter case), or why it is not one.
struct SourceCheck {
    std::optional<SourceKind> kind;
    Failure failure;
};
SourceCheck checkSource(const std::string& path);

// The kind of a source the commands can handle; otherwise the failure is printed and nothing is
// returned.
std::optional<SourceKind> admitSource(const Options& options, const std::string& source, std::ostream& out,
                                      std::ostream& err);

// One failure: a JSON object {"source", "status": "failure", "error", "errorKind"} on `out`, or
// one line "tovarel-cli: SOURCE: REASON" on `err`.
class JsonWriter;
// The failure's "error" (its line) and "errorKind" (its kind's name) members.
void writeFailureJson(JsonWriter& json, const Failure& failure);

// "event", "stream" or "track", as reports name where a sound came from.
std::string_view soundRoleName(SoundRole role);

// Where a sound of a source lies: "type" (event, stream or track), "id" (null but for an event
// sound), "timeline".
void writeSoundPlaceJson(JsonWriter& json, SoundRole role, std::uint16_t id, std::uint16_t timeline);
// The "skipped" member: each sound no file was made of, with its reason.
void writeSkippedJson(JsonWriter& json, const std::vector<SkippedSound>& skipped);
// The "damaged" member, where damage was passed over: each stretch's "offset" and "length".
void writeDamagedJson(JsonWriter& json, const std::vector<DamagedStretch>& damaged);

// For a movie inside an archive: the "archive" (its path) and "member" (the name as stored).
struct Source;
void writeMemberJson(JsonWriter& json, const Source& source);

void printFailure(const Options& options, const std::string& source, const Failure& failure, std::ostream& out,
                  std::ostream& err);

} // namespace tovarel::cli
