// Decoding sound given as a stream of bytes (the MP3 frames of a movie or clip, as they are
// copied) to 16-bit samples. The FFmpeg module implements it; header-only, like AudioSource.
#pragma once

#include <cstdint>
#include <vector>

namespace tovarel {

class StreamDecoder {
public:
    virtual ~StreamDecoder() = default;
    // Appends the next decoded samples to `samples`: interleaved 16-bit, at sampleRate() with
    // channels(). False at the end of the stream, or when it stopped at a failure (failed()).
    virtual bool decode(std::vector<std::int16_t>& samples) = 0;
    virtual int sampleRate() const = 0;
    // 1 or 2: a stream of more channels gives its first two.
    virtual int channels() const = 0;
    // True when the stream stopped because its bytes could not be read or the decoder broke
    // down, rather than at its end: what was delivered is not the whole sound.
    virtual bool failed() const = 0;
};

} // namespace tovarel
