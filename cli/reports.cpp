// What the commands print for each source: the shared failure report and source checks.
#include "cli/reports.h"

#include "cli/json_writer.h"
#include "cli/source_search.h"
#include "platform/file_system.h"
#include "platform/path.h"

#include <ostream>

namespace tovarel::cli {

// Tests for a folder before the name, so a folder named "x.swf" is reported as a folder. Otherwise
// the kind comes from the name's extension alone. The file's contents are not read.
SourceCheck checkSource(const std::string& path) {
    if (platform::directoryExists(path))
        return {std::nullopt, failureOf(FailureKind::NotASource, "is a folder, not an SWF or FLV file")};
    if (const auto kind = sourceKindOfName(path))
        return {*kind, {}};
    return {std::nullopt, failureOf(FailureKind::NotASource, "not an SWF or FLV file (the name must end in .swf or .flv)")};
}

// Prints the failure through printFailure and returns nullopt when the path is not admitted.
// Callers stop at that point.
std::optional<SourceKind> admitSource(const Options& options, const std::string& source, std::ostream& out,
                                      std::ostream& err) {
    const SourceCheck check = checkSource(source);
    if (!check.kind) {
        printFailure(options, source, check.failure, out, err);
        return std::nullopt;
    }
    return check.kind;
}

void writeFailureJson(JsonWriter& json, const Failure& failure) {
    json.key("error").value(failure.text);
    json.key("errorKind").value(failureKindName(failure.kind));
}

// The return after the switch covers a value outside the three enumerators.
std::string_view soundRoleName(SoundRole role) {
    switch (role) {
    case SoundRole::Event: return "event";
    case SoundRole::Stream: return "stream";
    case SoundRole::Track: return "track";
    }
    return "event";
}

// Every placement has the same three keys. Only an event sound has a real id; a stream or a track
// gets null.
void writeSoundPlaceJson(JsonWriter& json, SoundRole role, std::uint16_t id, std::uint16_t timeline) {
    json.key("type").value(soundRoleName(role));
    if (role == SoundRole::Event)
        json.key("id").value(std::int64_t{id});
    else
        json.key("id").null(); // a stream or a track has no sound id
    json.key("timeline").value(std::int64_t{timeline});
}

void writeSkippedJson(JsonWriter& json, const std::vector<SkippedSound>& skipped) {
    json.key("skipped").beginArray();
    for (const SkippedSound& sound : skipped) {
        json.beginObject();
        writeSoundPlaceJson(json, sound.role, sound.id, sound.timeline);
        // A skipped sound whose format is unknown gets "format": null, so the key is always
        // present.
        if (sound.format)
            json.key("format").value(std::int64_t{codeOf(*sound.format)});
        else
            json.key("format").null();
        json.key("reason").value(skipReasonText(sound));
        json.endObject();
    }
    json.endArray();
}

// "damaged" is omitted when nothing was damaged. "skipped", by contrast, is always written, even
// as an empty array.
void writeDamagedJson(JsonWriter& json, const std::vector<DamagedStretch>& damaged) {
    if (damaged.empty())
        return; // undamaged sources' reports stay as they were
    json.key("damaged").beginArray();
    for (const DamagedStretch& stretch : damaged) {
        json.beginObject();
        json.key("offset").value(static_cast<std::int64_t>(stretch.offset));
        json.key("length").value(static_cast<std::int64_t>(stretch.length));
        json.endObject();
    }
    json.endArray();
}

void writeMemberJson(JsonWriter& json, const Source& source) {
    if (!source.member)
        return;
    json.key("archive").value(source.member->archive);
    json.key("member").value(source.member->name);
}

// In JSON mode a failure is one object on out, the same stream as successful reports, so each
// source gives one line there. In text mode only the message goes to err, prefixed with the
// program name and the source.
void printFailure(const Options& options, const std::string& source, const Failure& failure, std::ostream& out,
                  std::ostream& err) {
    if (options.json) {
        JsonWriter json;
        json.beginObject().key("source").value(source).key("status").value("failure");
        writeFailureJson(json, failure);
        json.endObject();
        out << json.text() << '\n';
    } else {
        err << "tovarel-cli: " << source << ": " << failure.text << '\n';
    }
}

} // namespace tovarel::cli
