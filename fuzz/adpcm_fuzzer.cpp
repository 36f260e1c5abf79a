// Fuzz target: SWF ADPCM data decoded both ways, per FLV tag (to the end of the data) and per
// SWF sound (a frame count the input chooses, which may exceed what the data holds).
#include "audio/adpcm_decoder.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tovarel;
    if (size < 3)
        return 0;
    const bool stereo = data[0] & 1;
    const bool sixteenBit = data[0] & 2;
    const std::uint32_t frames = (std::uint32_t{data[1]} << 8 | data[2]) * ((data[0] >> 2) + 1);
    const std::uint8_t* payload = data + 3;
    const std::size_t payloadSize = size - 3;

    const AdpcmDecoder decoder(stereo, sixteenBit);
    std::vector<std::uint8_t> output(decoder.framesInPayload(payload, payloadSize) * decoder.frameBytes());
    BitReader toEnd(payload, payloadSize);
    if (decoder.decodeToEnd(toEnd, payloadSize, output.data(), output.size()) > output.size())
        __builtin_trap();

    std::vector<std::uint8_t> counted(std::size_t{frames} * decoder.frameBytes());
    BitReader exact(payload, payloadSize);
    decoder.decode(exact, frames, counted.data());
    return 0;
}
