// A large plain movie for benchmarks: an MP3 stream sound spread over many blocks, as a long
// animation with a soundtrack has.
#pragma once

#include "tests/support/swf_builder.h"

#include <cstddef>

namespace tovarel::bench {

// A movie of about `bytes` bytes of image, made of SoundStreamBlock and ShowFrame tags.
testing::SwfBuilder largeMp3StreamMovie(std::size_t bytes);

} // namespace tovarel::bench
