// What a produced sound file really holds.
#include "audio/sound_file_facts.h"

#include "audio/audio_library.h"

#include <algorithm>
#include <limits>

namespace tovarel {
namespace {

// Counts beyond the 32-bit range stop at the maximum instead of wrapping.
std::uint32_t clampedCount(std::uint64_t count) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(count, std::numeric_limits<std::uint32_t>::max()));
}

} // namespace

std::optional<SoundFileFacts> decodeSoundFileFacts(const std::string& path) {
    const auto source = createAudioSource();
    if (!source || !source->open(path, 0))
        return std::nullopt;
    const auto bits = static_cast<std::uint16_t>(source->getBitsPerSample());
    // The frame size comes from the source channels and bit size. For example, 16-bit stereo gives
    // 4 bytes, so a length of 400000 gives 100000 samples. A zero frame size gives a count of 0.
    const std::uint64_t frameBytes = std::uint64_t(source->getSourceChannels()) * (bits / 8);
    return SoundFileFacts{static_cast<std::uint32_t>(source->getSampleRate()), bits,
                          static_cast<std::int16_t>(source->getOutputChannels()),
                          clampedCount(frameBytes ? source->getLength() / frameBytes : 0)};
}

} // namespace tovarel
