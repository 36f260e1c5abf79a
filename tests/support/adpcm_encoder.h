// A small SWF ADPCM encoder for tests: any code width (FFmpeg writes only 4-bit codes), with the
// decoded signal it expects, computed by the encoder's own copy of the decoder state.
#pragma once

#include "tests/support/signals.h"

#include <cstdint>
#include <vector>

namespace tovarel::testing {

struct AdpcmStream {
    std::vector<std::uint8_t> bytes;     // code size, packets, zero-padded to a whole byte
    std::vector<std::int32_t> expected;  // the samples a decoder must produce, interleaved
};

// Encodes interleaved 16-bit samples (`channels` 1 or 2) with `codeBits` 2 to 5, choosing for each
// frame the code that comes closest. In 8-bit mode the input samples are taken as 0 to 255.
AdpcmStream encodeSwfAdpcm(const Samples& interleaved, unsigned channels, unsigned codeBits, bool sixteenBit);

} // namespace tovarel::testing
