// Fuzz target: the Speex frames of any data lie in it, in order and apart, and each makes a packet
// of its own size.
#include "core/speex_frames.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tovarel;
    std::uint64_t end = 0;
    std::vector<std::uint8_t> packet;
    for (const SpeexFrameSpan& frame : speexFrames(data, size)) {
        if (frame.bits < 5 || frame.firstBit < end || frame.firstBit + frame.bits > std::uint64_t{size} * 8)
            std::abort();
        end = frame.firstBit + frame.bits;
        speexFramePacket(data, size, frame, packet);
        if (packet.size() != (frame.bits + 7) / 8)
            std::abort();
    }
    return 0;
}
