// Converts blocks of PCM between sample widths.
#include "audio/resampler.h"

#include <cstring>

namespace tovarel {
namespace {

// Maps unsigned 8-bit samples onto the signed 16-bit range: 128 becomes 0, 0 becomes -32768, and
// 255 becomes 127 × 256 = 32512.
void widen(const void* in, std::int16_t* out, std::size_t count) {
    const auto* bytes = static_cast<const std::uint8_t*>(in);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<std::int16_t>((bytes[i] - 128) * 256);
}

} // namespace

int Resampler::convert(const void* inLeft, const void* inRight, std::size_t count, std::int16_t* outLeft,
                       std::int16_t* outRight, std::size_t& outCount) const {
    outCount = 0;
    // Only mono or stereo with matching rates and channel counts pass this check. Any other shape,
    // or output bits other than 16, returns 0 with outCount still 0.
    const bool sameShape = inChannels == outChannels && inRate == outRate && (inChannels == 1 || inChannels == 2);
    if (!sameShape || outBits != 16 || (inBits != 8 && inBits != 16))
        return 0;
    // Each channel has its own input and output buffer. With one channel, the right-hand pointers
    // are never read or written.
    const void* inputs[2] = {inLeft, inRight};
    std::int16_t* outputs[2] = {outLeft, outRight};
    for (int channel = 0; channel < inChannels; ++channel) {
        if (inBits == 8)
            widen(inputs[channel], outputs[channel], count);
        else
            std::memcpy(outputs[channel], inputs[channel], count * sizeof(std::int16_t));
    }
    // The output count equals the input count, since neither the rate nor the channel count
    // changes.
    outCount = count;
    return 1;
}

} // namespace tovarel
