// The sinks that make files of decoded sound.
#include "audio/file_sink.h"

#include "audio/flac_sink.h"
#include "audio/mp3_encoding.h"
#include "audio/wav_sink.h"

#include <algorithm>
#include <cstdint>

namespace tovarel {

// Fills only the rate, sample size, channels and sample count of `element`.
void describePcm(SoundElement& element, const PcmFormat& format, std::uint64_t frames) {
    element.channels = static_cast<std::int16_t>(format.channels);
    element.bitsPerSample = format.bitsPerSample;
    element.sampleRate = format.sampleRate;
    // The field holds 32 bits, so a longer sound is reported as UINT32_MAX samples rather than
    // wrapping: 2^32 + 5 frames gives 4294967295.
    element.sampleCount = static_cast<std::uint32_t>(std::min<std::uint64_t>(frames, UINT32_MAX));
}

// Any type but Mp3 and Flac gets a WavSink; only the MP3 sink takes `gapless`.
std::unique_ptr<FileSink> makeFileSink(FileType type, platform::File& file, bool gapless) {
    switch (type) {
    case FileType::Mp3: return std::make_unique<Mp3Encoding>(file, gapless);
    case FileType::Flac: return std::make_unique<FlacSink>(file);
    default: return std::make_unique<WavSink>(file);
    }
}

} // namespace tovarel
