// The abstract decoder the transcoding pipeline pulls PCM from.
#include "audio/audio_source.h"

namespace tovarel {

void AudioSource::resetProperties() {
    length_ = position_ = 0;
    durationSeconds_ = sampleRate_ = sourceChannels_ = outputChannels_ = 0;
    bitsPerSample_ = bytesPerSample_ = bitrateKbps_ = 0;
    code_ = 4;
    pairFirst_ = pairSecond_ = 0;
    realValue_ = 0.0;
}

// Bytes over seconds times 125 is kilobits per second: 1,000,000 bytes over 8 seconds give
// 1,000,000 / 1000 + 0.5, so 1000.
std::int32_t audioBitrateKbps(std::uint64_t fileBytes, double seconds, std::int32_t channels, std::int32_t bitsPerSample,
                              std::int32_t sampleRate) {
    if (seconds > 0 && fileBytes > 0)
        return static_cast<std::int32_t>(static_cast<double>(fileBytes) / (seconds * 125) + 0.5);
    // Fallback: 2 channels, 16 bits and 44100 Hz give 1,411,200 / 1000, truncated to 1411.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(channels) * static_cast<std::uint32_t>(bitsPerSample) *
                                     static_cast<std::uint32_t>(sampleRate) / 1000u);
}

} // namespace tovarel
