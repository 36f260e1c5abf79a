// One SWF or FLV file in the source list, with the sounds of its latest conversion.
#pragma once

#include "core/sound_element.h"
#include "core/source_kind.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tovarel {

struct SourceFile {
    std::int32_t row = 0;            // index of the list row that shows the file
    SourceKind kind = SourceKind::Swf;
    std::string path;                // full path of the source file
    std::vector<SoundElement> sounds; // produced by the latest conversion, in order; empty before
};

} // namespace tovarel
