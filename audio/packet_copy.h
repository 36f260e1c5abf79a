// A sound's coded packets put unchanged into the standard container of their codec: AAC frames
// from an FLV clip into MP4 (.m4a), Speex frames into Ogg (.spx), one frame to an Ogg packet as
// Speex encoders write them. Nothing is decoded or encoded.
#pragma once

#include "audio/write_problem.h"
#include "core/progress.h"
#include "core/sound_packets.h"
#include "platform/file.h"

#include <cstdint>

namespace tovarel {

// The codecs whose packets are copied so.
bool packetsCopyable(SoundFormat format);

// What the copied file holds.
struct CopiedPackets {
    std::uint32_t sampleRate = 0;
    std::uint16_t channels = 0;
    std::uint64_t samples = 0; // sample frames the packets play
};

// Copies the packets of `traits`'s sound into `file`, an open file just created, and closes it.
// Progress goes to `progress` (positions in the packets' own units); Cancel stops it.
WriteProblem copyPackets(const SoundTraits& traits, PacketReader& packets, platform::File& file, Progress& progress,
                         CopiedPackets& copied);

} // namespace tovarel
