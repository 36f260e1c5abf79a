// G.711 in pieces, Speex frame by frame.
#include "audio/packet_feed.h"

#include "core/speex_frames.h"

#include <algorithm>

namespace tovarel {

std::uint64_t packetSamples(SoundFormat format, const std::uint8_t* data, std::size_t size) {
    // Any format other than Speex counts one sample per byte. A Speex packet of 3 frames counts 3
    // x kSpeexFrameSamples.
    if (format != SoundFormat::Speex)
        return size;
    return std::uint64_t{speexFrames(data, size).size()} * kSpeexFrameSamples;
}

bool PacketFeed::decode(PacketDecoder& decoder, const std::uint8_t* data, std::size_t size, const Write& write) {
    // write is called only when the packet gave samples, and never after the decoder fails.
    return decodePacket(decoder, data, size, decoded_) && (decoded_.empty() || write(decoded_));
}

bool PacketFeed::feed(PacketDecoder& decoder, SoundFormat format, const std::uint8_t* data, std::size_t size,
                      const Write& write) {
    // Null data drains the decoder instead of decoding.
    if (data == nullptr)
        return decode(decoder, nullptr, 0, write);
    if (format == SoundFormat::Speex) {
        for (const SpeexFrameSpan& frame : speexFrames(data, size)) {
            speexFramePacket(data, size, frame, packet_);
            if (!decode(decoder, packet_.data(), packet_.size(), write))
                return false;
        }
        return true;
    }
    // For example, 150000 bytes go in as pieces of 65536, 65536 and 18928.
    constexpr std::size_t kPiece = 64 * 1024;
    for (std::size_t at = 0; at < size; at += kPiece)
        if (!decode(decoder, data + at, std::min(kPiece, size - at), write))
            return false;
    return true;
}

} // namespace tovarel
