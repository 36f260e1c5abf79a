// Handing G.711 or Speex data to a packet decoder so that the samples come out in step with the
// data: G.711 in pieces (any split decodes alike), Speex a frame at a time, each frame made a
// packet of its own. Given a packet of several frames, the decoder would keep all but the first
// until the next packet came, and silence written between two packets would land a frame early.
#pragma once

#include "audio/packet_decoder.h"
#include "core/sound_format.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace tovarel {

// The samples G.711 or Speex data decodes to: G.711 is a byte a sample, Speex a frame's worth for
// each frame found.
std::uint64_t packetSamples(SoundFormat format, const std::uint8_t* data, std::size_t size);

class PacketFeed {
public:
    using Write = std::function<bool(const std::vector<std::int16_t>& samples)>;

    // Decodes `data` of `format` (null: what the decoder still holds at the end) and hands the
    // samples to `write` piece by piece. False when the decoder failed for good or `write`
    // returned false.
    bool feed(PacketDecoder& decoder, SoundFormat format, const std::uint8_t* data, std::size_t size, const Write& write);

private:
    bool decode(PacketDecoder& decoder, const std::uint8_t* data, std::size_t size, const Write& write);

    std::vector<std::uint8_t> packet_;   // a Speex frame as its own packet
    std::vector<std::int16_t> decoded_;  // reused from piece to piece
};

} // namespace tovarel
