// The samples each piece of a sound's data decodes to, counted piece after piece without decoding,
// for keeping a sound's timing.
#pragma once

#include "core/sound_packets.h"

#include <cstdint>
#include <optional>

namespace tovarel {

class PieceSamples {
public:
    explicit PieceSamples(const DecodedLayout& layout) : layout_(layout) {}

    // PCM by its frame size, Nellymoser by whole 64-byte blocks of 256 samples (a block may run on
    // into the next piece), G.711 a byte a sample, Speex a frame's worth a frame; none for the
    // formats whose count the container tells (MP3, ADPCM, AAC).
    std::optional<std::uint64_t> next(SoundFormat format, const SoundPacket& packet);
    void restart() { nellymoserBytes_ = 0; }

private:
    DecodedLayout layout_;
    std::uint64_t nellymoserBytes_ = 0; // Nellymoser: bytes of all pieces so far
};

} // namespace tovarel
