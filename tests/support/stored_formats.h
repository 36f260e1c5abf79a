// A source of every format a sound is stored in: each codec as an FLV clip's track and (all but
// AAC, which movies do not hold) as a movie's stream, and event sounds of a movie.
#pragma once

#include "core/sound_format.h"
#include "core/source_kind.h"
#include "tests/support/swf_builder.h"

#include <string>
#include <vector>

namespace tovarel::testing {

struct StoredFormatSource {
    std::string name;   // "codecs/speex-pairs-16000 in an FLV file"
    SourceKind kind = SourceKind::Swf;
    SoundFormat format = SoundFormat::PcmNative;
    Bytes bytes;
};

std::vector<StoredFormatSource> everyStoredFormat();

} // namespace tovarel::testing
