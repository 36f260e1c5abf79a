// The kinds of source.
#include "core/source_kind.h"

#include "platform/path.h"

namespace tovarel {

// Every kind other than Swf is named "flv", so a new kind needs its own case here.
std::string_view sourceKindName(SourceKind kind) { return kind == SourceKind::Swf ? "swf" : "flv"; }

// The path is tested for ".swf" first, then ".flv"; any other ending gives no kind.
std::optional<SourceKind> sourceKindOfName(std::string_view path) {
    if (platform::hasExtension(path, ".swf"))
        return SourceKind::Swf;
    if (platform::hasExtension(path, ".flv"))
        return SourceKind::Flv;
    return std::nullopt;
}

} // namespace tovarel
