// FFmpeg's own programs as an outside judge.
#include "tests/support/ffmpeg_tools.h"

#include "tests/support/run_program.h"

namespace tovarel::testing {
namespace {

// Absolute paths handed to runProgram, which calls execv, so no PATH search takes place and the
// tools must be installed at exactly these places.
constexpr const char* kFfmpeg = "/usr/bin/ffmpeg";
constexpr const char* kFfprobe = "/usr/bin/ffprobe";

// Returns the run's standard output as bytes only when the program exited with status 0; a nonzero
// exit or a death by signal (128 + signal) gives an empty vector.
std::vector<std::uint8_t> bytesOf(const ProgramRun& run) {
    if (run.status != 0)
        return {};
    return {run.out.begin(), run.out.end()};
}

} // namespace

std::vector<std::uint8_t> ffmpegSamples(const std::string& path, const std::string& decoder) {
    std::vector<std::string> arguments{"-nostdin", "-v", "error"};
    // Placed before -i, so ffmpeg reads -c:a as an input option that picks the decoder rather than
    // an encoder.
    if (!decoder.empty())
        arguments.insert(arguments.end(), {"-c:a", decoder});
    // -vn drops any video, and s16le written to "-" sends raw samples to standard output, which
    // runProgram captures in run.out.
    arguments.insert(arguments.end(), {"-i", path, "-vn", "-f", "s16le", "-"});
    return bytesOf(runProgram(kFfmpeg, arguments));
}

std::vector<std::uint8_t> ffmpegCopiedPackets(const std::string& path, const std::string& format) {
    return bytesOf(runProgram(kFfmpeg, {"-nostdin", "-v", "error", "-i", path, "-vn", "-c:a", "copy", "-f", format, "-"}));
}

std::string ffprobeValue(const std::string& path, const std::string& entry) {
    // An entry holding '=' already names its section (format_tags=title); a bare name such as
    // duration_ts gets the stream= prefix.
    const bool named = entry.find('=') != std::string::npos;
    std::vector<std::string> arguments{"-v", "error", "-select_streams", "a:0", "-show_entries", named ? entry : "stream=" + entry};
    arguments.insert(arguments.end(), {"-of", "default=noprint_wrappers=1:nokey=1", path});
    const ProgramRun run = runProgram(kFfprobe, arguments);
    std::string value = run.status == 0 ? run.out : std::string();
    // Only trailing line ends are stripped; if ffprobe printed several values, the newlines
    // between them remain.
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r'))
        value.pop_back();
    return value;
}

} // namespace tovarel::testing
