// What a movie plays of an MP3 sound, and how a file can say so. A movie's MP3 event sound starts
// SeekSamples into its decoded samples (the encoder's delay plus the decoder's 529) and plays
// SampleCount of them; a stream whose head declares a latency starts that far in and plays its
// blocks' sample counts. Flash plays exactly that range, so loops are seamless in the movie.
#pragma once

#include "core/mp3_frame_header.h"

#include <cstdint>
#include <string>

namespace tovarel {

// MP3 decoders give their first real sample this late: a decoder that honours an Info frame skips
// the encoder delay it states plus these.
inline constexpr std::uint32_t kMp3DecoderDelay = 529;
// An Info frame holds the encoder delay and the padding in 12 bits each.
inline constexpr std::uint32_t kMp3InfoLargestTrim = 4095;

struct Mp3PlayedRange {
    std::int32_t seek = 0;   // decoded samples skipped at the start
    std::uint32_t count = 0; // samples played from there
};

// An MP3 sound's range with the facts of the frames it is read from.
struct Mp3Playing {
    Mp3PlayedRange range;
    Mp3FrameHeader firstFrame;     // the shape an Info frame in front of them takes
    std::uint64_t frameSamples = 0; // what all its frames decode to
};

// How the played range is kept in a file of the decoded samples.
struct DecodedTrim {
    bool possible = false;
    std::uint64_t head = 0; // samples dropped at the start
    std::uint64_t tail = 0; // samples dropped at the end
    std::string problem;    // when not possible: why, as the user reads it
};
DecodedTrim decodedTrim(const Mp3Playing& playing);

// How the played range is said in an Info frame in front of the copied frames.
struct InfoTrim {
    enum class Kind {
        None,       // the frames alone play exactly the range: no frame is needed
        InfoFrame,  // an Info frame with these figures
        Impossible, // the figures cannot be right, or cannot be said: `problem` tells
    };
    Kind kind = Kind::None;
    std::uint32_t delay = 0;   // the encoder delay it states
    std::uint32_t padding = 0; // the padding it states
    std::string problem;
};
InfoTrim infoTrim(const Mp3Playing& playing);

} // namespace tovarel
