// The kinds of source the engine reads, one enum for every part of the program.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tovarel {

enum class SourceKind : std::int32_t { Swf = 0, Flv = 1 };

// "swf" or "flv", as reports name the kinds.
std::string_view sourceKindName(SourceKind kind);

// The kind of a source by its name's extension (".swf", ".flv", any letter case); none for others.
std::optional<SourceKind> sourceKindOfName(std::string_view path);

} // namespace tovarel
