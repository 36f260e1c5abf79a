// The report file of a long run: each source's JSON line appended as it finishes (--report), and
// read back to go on where a stopped run was (--resume).
#pragma once

#include <set>
#include <string>

namespace tovarel::cli {

// The sources a report file records as done ("status":"ok"); empty when the file does not exist.
// Lines that are not whole (a run killed while writing) are passed over.
std::set<std::string> doneSources(const std::string& reportPath);

// The "source" of one JSON line of the report, and whether its status is "ok"; none for a line
// that is not a whole report line.
struct ReportLine {
    std::string source;
    bool ok = false;
};
bool readReportLine(const std::string& line, ReportLine& out);

} // namespace tovarel::cli
