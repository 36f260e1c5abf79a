// Small whole movies with sounds, for tests that convert files end to end.
#pragma once

#include "tests/support/swf_builder.h"

namespace tovarel::testing {

// A zlib movie with `sounds` MP3 event sounds (22050 Hz mono), each a whole MP3 stream from its
// first frame on; sound n holds n + 2 frames.
Bytes mp3Movie(int sounds);

// A plain movie holding `seconds` of 16-bit mono PCM at 22050 Hz as one event sound, which the
// conversion to MP3 encodes.
Bytes pcmMovie(double seconds);

// A plain movie that plays `seconds` of a chime (16-bit mono PCM at 22050 Hz) from its first
// frame: a DefineSound started by a StartSound, for soundtracks.
Bytes startedSoundMovie(double seconds, double frequency = 440);

// A plain movie with two event sounds (8-bit mono PCM, ids 1 and 2), the second exported as "Hit".
Bytes exportedSoundMovie();

// A plain movie with the given header, a background colour, three frames and no sound.
Bytes silentMovie(const MovieHeader& header = {}, std::uint8_t version = 10);

} // namespace tovarel::testing
