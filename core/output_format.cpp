// What a conversion makes of a source's sounds.
#include "core/output_format.h"

#include <array>
#include <utility>

namespace tovarel {
namespace {

constexpr std::array<std::pair<OutputFormat, std::string_view>, 4> kNames = {{
    {OutputFormat::Mp3, "mp3"},
    {OutputFormat::Wav, "wav"},
    {OutputFormat::Flac, "flac"},
    {OutputFormat::Native, "native"},
}};

} // namespace

// A value not listed in kNames falls back to the first entry, "mp3".
std::string_view nameOf(OutputFormat format) {
    for (const auto& [known, name] : kNames) {
        if (known == format)
            return name;
    }
    return kNames.front().second;
}

// The match is exact and case-sensitive: "MP3" gives none.
std::optional<OutputFormat> outputFormatNamed(std::string_view name) {
    for (const auto& [format, known] : kNames) {
        if (known == name)
            return format;
    }
    return std::nullopt;
}

} // namespace tovarel
