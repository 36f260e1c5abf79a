// Speex frames laid out as movies may store them, for tests of the frame walk.
#pragma once

#include "tests/support/swf_builder.h"

#include <vector>

namespace tovarel::testing {

// The frames of every packet (each packet padded to a whole byte, as an encoder ends it) written
// back to back, with no padding between them; the last byte is padded with zeros.
Bytes speexFramesBackToBack(const std::vector<Bytes>& packets);

} // namespace tovarel::testing
