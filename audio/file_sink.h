// A sink that makes a file of the decoded sound: WAV, FLAC or encoded MP3. The writer and the
// soundtrack pick one by the file's type and treat them alike.
#pragma once

#include "audio/pcm_sink.h"
#include "core/file_type.h"
#include "core/played_loop.h"
#include "core/sound_element.h"
#include "platform/file.h"

#include <memory>

namespace tovarel {

class FileSink : public PcmSink {
public:
    // Completes the file and closes it; a sound that gave no samples gets the form `unheard`
    // where the file can hold none. False when this or any earlier write failed.
    virtual bool finish(const PcmFormat& unheard) = 0;
    // True when the disk refused bytes (rather than the encoder refusing samples).
    virtual bool writeFailed() const = 0;
    // True when its encoder could not be had because the library could not be started.
    virtual bool libraryMissing() const { return false; }
    // What the finished file holds: its rate, sample size, channels and samples.
    virtual void describe(SoundElement& element) const = 0;
    // The loop the movie plays the sound in, its playing starting `offset` frames into the file,
    // for a file that can say so (a WAV file's sampler chunk); called before finish().
    virtual void keepLoop(const PlayedLoop& /*loop*/, std::uint64_t /*offset*/) {}
};

// `element` describing a file of `frames` samples in `format`.
void describePcm(SoundElement& element, const PcmFormat& format, std::uint64_t frames);

// The sink of a file of `type` (WAV, FLAC or MP3) writing into `file`, an open file just created
// (which must outlive it). With `gapless`, an MP3 file starts with LAME's Info frame.
std::unique_ptr<FileSink> makeFileSink(FileType type, platform::File& file, bool gapless);

} // namespace tovarel
