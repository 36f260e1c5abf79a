// Counting the samples of a sound's pieces.
#include "audio/piece_samples.h"

#include "audio/nellymoser_tables.h"
#include "audio/packet_feed.h"

namespace tovarel {

std::optional<std::uint64_t> PieceSamples::next(SoundFormat format, const SoundPacket& packet) {
    switch (format) {
    case SoundFormat::PcmNative:
    case SoundFormat::PcmLittleEndian: {
        // A zero frame size counts nothing. Bytes of a partial frame are dropped and not carried
        // on: 7 bytes of 16-bit stereo count 1 frame.
        const std::uint64_t frameBytes = std::uint64_t{layout_.channels} * (layout_.bitsPerSample / 8u);
        return frameBytes == 0 ? 0 : packet.size / frameBytes;
    }
    case SoundFormat::Nellymoser16k:
    case SoundFormat::Nellymoser8k:
    case SoundFormat::Nellymoser: {
        using namespace nellymoser;
        // Counts from the running byte total, so a block split across pieces is counted once, when
        // complete. For example, pieces of 100 then 40 bytes give 256 then 256.
        const std::uint64_t before = nellymoserBytes_ / kBlockBytes * kBlockSamples;
        nellymoserBytes_ += packet.size;
        return nellymoserBytes_ / kBlockBytes * kBlockSamples - before;
    }
    case SoundFormat::G711ALaw:
    case SoundFormat::G711MuLaw:
    case SoundFormat::Speex: return packetSamples(format, packet.data, packet.size);
    default: return std::nullopt;
    }
}

} // namespace tovarel
