// Speex frames written back to back.
#include "tests/support/speex_packing.h"

#include "core/bit_reader.h"
#include "core/speex_frames.h"

namespace tovarel::testing {

// Concatenates the bits of every Speex frame of every packet into one stream, with no padding
// between frames, so packet byte boundaries are lost.
Bytes speexFramesBackToBack(const std::vector<Bytes>& packets) {
    BitWriter out;
    for (const Bytes& packet : packets) {
        for (const SpeexFrameSpan& frame : speexFrames(packet.data(), packet.size())) {
            // A fresh reader for each frame, set to that frame's first bit.
            BitReader in(packet.data(), packet.size());
            in.seekBit(frame.firstBit);
            for (std::uint32_t left = frame.bits; left > 0;) {
                // Copies at most 16 bits at a time; for example, 43 bits go as 16, 16 and 11.
                const unsigned count = left < 16 ? left : 16;
                out.bits(in.readBits(count), count);
                left -= count;
            }
        }
    }
    return out.finish();
}

} // namespace tovarel::testing
