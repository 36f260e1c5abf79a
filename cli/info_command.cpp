// `tovarel-cli info`: the properties of each movie named on the command line, and its sounds.
#include "cli/info_command.h"

#include "cli/flv_info.h"
#include "cli/json_writer.h"
#include "cli/member_reader.h"
#include "cli/reports.h"
#include "cli/source_search.h"
#include "cli/swf_info.h"
#include "flv/flv_extractor.h"
#include "swf/swf_extractor.h"

#include <ostream>

namespace tovarel::cli {
namespace {

// Reads one source; returns false (after reporting) when it cannot be read. A movie in an
// archive is read from the archive.
bool infoOfSource(const Options& options, const Source& of, MemberReader& members, std::ostream& out, std::ostream& err) {
    const std::string& source = of.path;
    if (of.failure) {
        printFailure(options, source, *of.failure, out, err);
        return false;
    }
    const std::optional<SourceType> type = admitSource(options, source, out, err);
    if (!type)
        return false;
    Failure failure;
    NullProgress progress;
    const std::optional<std::string> read = members.input(of, failure, progress);
    if (!read) {
        printFailure(options, source, failure, out, err);
        return false;
    }
    const std::string& input = *read;
    if (*type == SourceType::Flv) {
        FlvExtractor clip;
        if (!clip.catalogue(input, progress)) {
            printFailure(options, source, clip.failure(), out, err);
            return false;
        }
        if (options.json) {
            JsonWriter json;
            writeFlvInfoJson(json, of, clip);
            out << json.text() << '\n';
        } else {
            out << flvInfoText(source, clip) << '\n';
        }
        return true;
    }
    SwfExtractor movie;
    if (!movie.catalogue(input, progress)) {
        printFailure(options, source, movie.failure(), out, err);
        return false;
    }
    if (options.json) {
        JsonWriter json;
        writeSwfInfoJson(json, of, movie);
        out << json.text() << '\n';
    } else {
        out << swfInfoText(source, movie) << '\n';
    }
    return true;
}

} // namespace

int runInfo(const Options& options, std::ostream& out, std::ostream& err) {
    bool allRead = true;
    MemberReader members;
    for (const Source& source : collectSources(options.paths))
        allRead = infoOfSource(options, source, members, out, err) && allRead;
    out.flush();
    return allRead ? 0 : 1;
}

} // namespace tovarel::cli
