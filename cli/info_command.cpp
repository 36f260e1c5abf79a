// `tovarel-cli info`: the properties of each movie named on the command line, and its sounds.
#include "cli/info_command.h"

#include "cli/info_report.h"
#include "cli/json_writer.h"
#include "cli/member_reader.h"
#include "cli/reports.h"
#include "cli/source_search.h"
#include "engine/source_jobs.h"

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
    const std::optional<SourceKind> kind = admitSource(options, source, out, err);
    if (!kind)
        return false;
    Failure failure;
    NullProgress progress;
    const std::optional<std::string> read = members.input(of, failure, progress);
    if (!read) {
        printFailure(options, source, failure, out, err);
        return false;
    }
    const JobResult listing = listSource(*read, *kind, progress);
    if (!listing.succeeded()) {
        printFailure(options, source, listing.failure, out, err);
        return false;
    }
    if (options.json) {
        JsonWriter json;
        writeInfoJson(json, of, listing);
        out << json.text() << '\n';
    } else {
        out << infoText(source, listing) << '\n';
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
