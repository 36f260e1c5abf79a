// Reading a run's report back.
#include "cli/run_report.h"

#include <charconv>
#include <fstream>
#include <string_view>

namespace tovarel::cli {
namespace {

// A JSON string from `at` (its opening quote) on; none when it does not end on the line.
bool readString(const std::string& line, std::size_t at, std::string& out) {
    if (at >= line.size() || line[at] != '"')
        return false;
    out.clear();
    for (std::size_t i = at + 1; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"')
            return true;
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        if (++i >= line.size())
            return false;
        switch (line[i]) {
        case 'n': out.push_back('\n'); break;
        case 't': out.push_back('\t'); break;
        case 'r': out.push_back('\r'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'u': {
            unsigned code = 0;
            if (i + 4 >= line.size() ||
                std::from_chars(line.data() + i + 1, line.data() + i + 5, code, 16).ptr != line.data() + i + 5)
                return false;
            i += 4;
            // The report escapes control characters only; others pass as UTF-8.
            if (code < 0x80)
                out.push_back(static_cast<char>(code));
            break;
        }
        default: out.push_back(line[i]); break; // \" \\ \/
        }
    }
    // Reaching the line's end without a closing quote means the line is not whole, so the caller
    // passes it over.
    return false;
}

} // namespace

bool readReportLine(const std::string& line, ReportLine& out) {
    constexpr std::string_view kSource = "{\"source\":";
    // A whole line starts with {"source": and ends with }, so a line cut off mid-write fails the
    // closing-brace test even when its source string is complete.
    if (line.rfind(kSource, 0) != 0 || line.empty() || line.back() != '}')
        return false;
    // The source's value must begin right after the colon, with no space, as the report writes it.
    if (!readString(line, kSource.size(), out.source))
        return false;
    // The status is found by searching after the prefix for the exact ,"status":"ok" text; any
    // other status leaves ok false.
    out.ok = line.find(",\"status\":\"ok\"", kSource.size()) != std::string::npos;
    return true;
}

std::set<std::string> doneSources(const std::string& reportPath) {
    std::set<std::string> done;
    std::ifstream report(reportPath);
    ReportLine read;
    // A missing file leaves the stream failed, so getline yields nothing and the set comes back
    // empty.
    for (std::string line; std::getline(report, line);)
        if (readReportLine(line, read) && read.ok)
            done.insert(read.source);
    return done;
}

} // namespace tovarel::cli
