// What a produced sound file really holds, read from the file itself: its rate, sample size,
// channels and exact length. The lists, Merge MP3 and the JSON show these, so that count / rate
// is the file's real duration whatever the source's tags said.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tovarel {

struct SoundFileFacts {
    std::uint32_t sampleRate = 0;
    std::uint16_t bitsPerSample = 0; // 16 for MP3, which decodes to 16-bit samples
    std::int16_t channels = 0;
    std::uint32_t sampleCount = 0; // per channel
};

// Any file the decoding source opens (a converted MP3 or WAV), decoded to its end; nothing when
// it does not open.
std::optional<SoundFileFacts> decodeSoundFileFacts(const std::string& path);

} // namespace tovarel
