// A small SWF ADPCM encoder for tests.
#include "tests/support/adpcm_encoder.h"

#include "audio/adpcm_tables.h"
#include "tests/support/swf_builder.h"

#include <algorithm>
#include <cstdlib>
#include <span>

namespace tovarel::testing {
namespace {

// Frames per packet. At each multiple of this count every channel restarts with a raw sample and a
// step index instead of a code.
constexpr std::size_t kPacketFrames = 4096;

// Picks the index-adjust table for the code width. Any width other than 2, 3 or 4 falls to the
// 5-bit table, so callers must keep codeBits in 2..5.
std::span<const std::int8_t> adjustTable(unsigned codeBits) {
    switch (codeBits) {
    case 2: return adpcm::kIndexAdjust2;
    case 3: return adpcm::kIndexAdjust3;
    case 4: return adpcm::kIndexAdjust4;
    default: return adpcm::kIndexAdjust5;
    }
}

// The decoder's update, written out plainly.
std::int32_t decodeCode(std::int32_t predictor, std::int32_t index, std::uint32_t code, unsigned codeBits, bool sixteenBit) {
    // The index must already lie in 0..kMaxStepIndex, since it reads the step table unchecked.
    std::int32_t step = adpcm::kStepTable[static_cast<std::size_t>(index)];
    std::int32_t diff = 0;
    // Walks the magnitude bits from the highest down, halving the step each time. For example,
    // 4-bit code 0b0101 with step 16 adds 16 at bit 2, skips bit 1, and adds 4 at bit 0, giving
    // diff 20 before the final half step.
    for (std::uint32_t mask = 1u << (codeBits - 2); mask > 0; mask >>= 1) {
        if (code & mask)
            diff += step;
        step >>= 1;
    }
    // The last remaining step is always added, so even code 0 moves the predictor. In the example
    // above it adds 2, for a total change of +22.
    diff += step;
    predictor += (code & (1u << (codeBits - 1))) ? -diff : diff;
    // Clamped to the signed 16-bit range, or to 0..255 in 8-bit mode.
    return sixteenBit ? std::clamp(predictor, -32768, 32767) : std::clamp(predictor, 0, 255);
}

} // namespace

AdpcmStream encodeSwfAdpcm(const Samples& interleaved, unsigned channels, unsigned codeBits, bool sixteenBit) {
    AdpcmStream stream;
    BitWriter bits;
    // The stream opens with a 2-bit field holding codeBits minus 2.
    bits.bits(codeBits - 2, 2);
    const auto adjust = adjustTable(codeBits);
    std::vector<std::int32_t> predictor(channels), index(channels);
    // Integer division drops any trailing partial frame.
    const std::size_t frames = interleaved.size() / channels;
    for (std::size_t frame = 0; frame < frames; ++frame) {
        for (unsigned ch = 0; ch < channels; ++ch) {
            const std::int32_t target = interleaved[frame * channels + ch];
            if (frame % kPacketFrames == 0) {
                predictor[ch] = target;
                // The header index grows by 7 per packet modulo 64. For example, packet 3 gets 21.
                index[ch] = static_cast<std::int32_t>((frame / kPacketFrames * 7) % 64); // vary the header
                bits.bits(static_cast<std::uint32_t>(target), sixteenBit ? 16 : 8);
                bits.bits(static_cast<std::uint32_t>(index[ch]), 6);
            } else {
                std::uint32_t best = 0;
                std::int32_t bestValue = 0;
                // Tries every code and keeps the closest decoded value. Code 0 seeds the search,
                // and the strict comparison keeps the lowest code on ties.
                for (std::uint32_t code = 0; code < (1u << codeBits); ++code) {
                    const std::int32_t value = decodeCode(predictor[ch], index[ch], code, codeBits, sixteenBit);
                    if (code == 0 || std::abs(value - target) < std::abs(bestValue - target)) {
                        best = code;
                        bestValue = value;
                    }
                }
                bits.bits(best, codeBits);
                predictor[ch] = bestValue;
                // Only the magnitude bits choose the adjustment. For example, 4-bit code 0b1011
                // uses entry 3, and the result is clamped to the step table.
                index[ch] = std::clamp(index[ch] + adjust[best & ((1u << (codeBits - 1)) - 1)], 0, adpcm::kMaxStepIndex);
            }
            // Header samples are recorded too, so expected matches the decoder's output one for
            // one.
            stream.expected.push_back(predictor[ch]);
        }
    }
    stream.bytes = bits.finish();
    return stream;
}

} // namespace tovarel::testing
