// One SWF or FLV file in the source list, with the sounds of its latest conversion.
#pragma once

#include "core/sound_element.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tovarel {

enum class SourceKind : std::int32_t { Swf = 0, Flv = 1 };

struct SourceFile {
    std::int32_t row = 0;            // index of the list row that shows the file
    SourceKind kind = SourceKind::Swf;
    std::string path;                // full path of the source file
    std::vector<SoundElement> sounds; // produced by the latest conversion, in order; empty before
};

} // namespace tovarel
