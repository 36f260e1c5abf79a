// Decoding sound stored as packets (G.711 A-law and mu-law, Speex, AAC) to 16-bit samples. The
// FFmpeg module implements it; header-only, like AudioSource.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tovarel {

class PacketDecoder {
public:
    virtual ~PacketDecoder() = default;
    // Decodes one packet and appends its samples (16-bit, interleaved) to `samples`. A damaged
    // packet is passed over; false only when the decoder failed for good.
    virtual bool decode(const std::uint8_t* data, std::size_t size, std::vector<std::int16_t>& samples) = 0;
    // Appends what the decoder still holds at the end of the sound.
    virtual bool finish(std::vector<std::int16_t>& samples) = 0;
    // The form of the samples given: the first decoded frame's rate and channels (at most two: of
    // more, the first two), to which every later frame is brought; 0 before the first frame.
    virtual int sampleRate() const = 0;
    virtual int channels() const = 0;
};

// Decodes one packet into `samples`, emptied first; a null `data` asks for what the decoder still
// holds at the end.
inline bool decodePacket(PacketDecoder& decoder, const std::uint8_t* data, std::size_t size,
                         std::vector<std::int16_t>& samples) {
    samples.clear();
    return data ? decoder.decode(data, size, samples) : decoder.finish(samples);
}

} // namespace tovarel
