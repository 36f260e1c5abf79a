// `tovarel-cli info`: the properties of each movie named on the command line.
#include "cli/info_command.h"

#include "cli/json_writer.h"
#include "cli/swf_info.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "swf/swf_extractor.h"

#include <ostream>

namespace tovarel::cli {
namespace {

void reportFailure(const Options& options, const std::string& source, const std::string& reason, std::ostream& out,
                   std::ostream& err) {
    if (options.json) {
        JsonWriter json;
        json.beginObject().key("source").value(source).key("status").value("failure").key("error").value(reason).endObject();
        out << json.text() << '\n';
    } else {
        err << "tovarel-cli: " << source << ": " << reason << '\n';
    }
}

// Reads one source; returns false (after reporting) when it cannot be read.
bool infoOfPath(const Options& options, const std::string& source, std::ostream& out, std::ostream& err) {
    if (platform::directoryExists(source)) {
        reportFailure(options, source, "is a folder, not an SWF or FLV file", out, err);
        return false;
    }
    if (platform::hasExtension(source, ".flv")) {
        reportFailure(options, source, "FLV files are not supported yet", out, err);
        return false;
    }
    if (!platform::hasExtension(source, ".swf")) {
        reportFailure(options, source, "not an SWF or FLV file (the name must end in .swf or .flv)", out, err);
        return false;
    }
    SwfExtractor movie;
    if (!movie.loadImage(source)) {
        reportFailure(options, source, movie.errorText(), out, err);
        return false;
    }
    if (options.json) {
        JsonWriter json;
        json.beginObject();
        writeSwfInfoJson(json, source, movie);
        json.endObject();
        out << json.text() << '\n';
    } else {
        out << swfInfoLine(source, movie) << '\n';
    }
    return true;
}

} // namespace

int runInfo(const Options& options, std::ostream& out, std::ostream& err) {
    bool allRead = true;
    for (const std::string& source : options.paths)
        allRead = infoOfPath(options, source, out, err) && allRead;
    out.flush();
    return allRead ? 0 : 1;
}

} // namespace tovarel::cli
