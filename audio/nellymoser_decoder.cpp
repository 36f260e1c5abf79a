// The Nellymoser decoder.
//
// A 64-byte block holds a header of band levels (116 bits) and two halves of 198 coefficient
// bits; each half goes through a 128-point inverse MDCT with a sine window and half overlap.
#include "audio/nellymoser_decoder.h"

#include "audio/nellymoser_bit_allocation.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

namespace tovarel {
namespace {

using namespace nellymoser;

// Decoded samples reach the output as the raw int16 array, so only a little-endian host gives the
// signed little-endian 16-bit form that PcmFormat describes.
static_assert(std::endian::native == std::endian::little, "samples are written in host byte order");

constexpr float kSynthesisScale = 1.0f / 8.0f;
constexpr float kNoiseLevel = 0.7071f;   // noise-filled coefficients: +-0.7071 x the band gain
// The generator gives 0 to 32767, so values 0 to 8192 give a negative sign and 8193 to 32767 a
// positive one.
constexpr int kPositiveNoiseFrom = 8193; // generator values from here on give a positive sign
// Each inverse transform gives 128 values; the output loop pairs 64 of them with the 64 values
// carried from the previous half-block.
constexpr int kOverlap = kHalfSamples / 2;

// Bits least significant first within each byte, bytes in order. Positions wrap within the block,
// so no read leaves it.
class LsbBlockReader {
public:
    explicit LsbBlockReader(const std::uint8_t* block) : block_(block) {}

    // position_ counts bits from the block's start and only the byte index wraps, so a read takes
    // two bytes, shifts by the old position's bit offset and masks. For example, at position 116 a
    // 3-bit read takes bits 4 to 6 of byte 14. With a shift of at most 7 and a 16-bit window,
    // count must stay at or below 9; the codec reads at most 6.
    std::uint32_t read(int count) {
        const unsigned byte = (position_ >> 3) % kBlockBytes;
        const std::uint32_t window = block_[byte] | (std::uint32_t{block_[(byte + 1) % kBlockBytes]} << 8);
        position_ += static_cast<unsigned>(count);
        return (window >> ((position_ - static_cast<unsigned>(count)) & 7)) & ((1u << count) - 1);
    }
    // Wrapping happens at the next read, not here.
    void skip(int count) { position_ += static_cast<unsigned>(count); }

private:
    const std::uint8_t* block_;
    unsigned position_ = 0;
};

// w[n] = sin((n + 0.5) pi / 256) for the rising half of the window; the falling half mirrors it.
const std::array<float, kHalfSamples>& sineWindow() {
    // Built on the first call only. w[0] = sin(0.5 pi / 256), about 0.00614, and w[127] is about
    // 0.99998.
    static const std::array<float, kHalfSamples> window = [] {
        std::array<float, kHalfSamples> w{};
        for (int n = 0; n < kHalfSamples; ++n)
            w[static_cast<std::size_t>(n)] = static_cast<float>(std::sin((n + 0.5) * std::numbers::pi / (2 * kHalfSamples)));
        return w;
    }();
    return window;
}

} // namespace

std::int16_t nellymoserSample(float value) {
    if (std::isnan(value))
        return 0; // a header with huge levels can make gains infinite and sums undefined
    // Infinities land in the two clamps; -1.9 gives -1 and 32767.5 gives 32767.
    if (value >= 32767.0f)
        return 32767;
    if (value <= -32768.0f)
        return -32768;
    return static_cast<std::int16_t>(value); // truncated toward zero
}

// The reader starts at bit 0, and 6 + 22 x 5 = 116 bits make up the header. Each level is the
// previous one plus a delta: field 0 then field 17 gives 3134, then 3133. Levels are not bounded;
// the largest first level with 22 largest deltas reaches 316805.
std::array<std::int32_t, kBands> nellymoserBandLevels(const std::uint8_t* block) {
    LsbBlockReader bits(block);
    std::array<std::int32_t, kBands> levels{};
    levels[0] = kInitialLevels[bits.read(kFirstLevelBits)];
    for (std::size_t band = 1; band < kBands; ++band)
        levels[band] = levels[band - 1] + kLevelDeltas[bits.read(kDeltaBits)];
    return levels;
}

NellymoserDecoder::NellymoserDecoder(Output output) : output_(std::move(output)), dct_(kSynthesisScale) {}

void NellymoserDecoder::decodeBlock(const std::uint8_t* block, std::int16_t* samples) {
    // Each coefficient gets its band's level and gain 2^(level / 2048). For example, level 2048
    // gives gain 2, and level 3134 gives about 2.89.
    const auto bandLevels = nellymoserBandLevels(block);
    std::array<float, kCoefficients> levels;
    std::array<float, kCoefficients> gains;
    // k runs 0 to 123, because the band sizes add up to exactly 124.
    for (std::size_t band = 0, k = 0; band < kBands; ++band) {
        const auto gain = static_cast<float>(std::pow(2.0, bandLevels[band] / 2048.0));
        for (int i = 0; i < kBandSizes[band]; ++i, ++k) {
            levels[k] = static_cast<float>(bandLevels[band]);
            gains[k] = gain;
        }
    }
    // This is a second reader over the same block, so coefficient codes start at bit 116 (byte 14,
    // bit 4).
    LsbBlockReader bits(block);
    bits.skip(kHeaderBits);
    // One allocation serves both halves.
    const BitAllocation allocation = allocateBits(levels);
    const auto& window = sineWindow();

    // Both halves share the reader: 116 + 2 x 198 = 512 bits, exactly the block's 64 bytes.
    for (int half = 0; half < 2; ++half) {
        // Zeroed, so entries 124 to 127 stay 0.
        std::array<float, kHalfSamples> coefficients{};
        for (std::size_t k = 0; k < kCoefficients; ++k) {
            const int width = allocation.bits[k];
            if (width > 0) {
                const std::uint32_t code = bits.read(width);
                // Width 3 with code 5 reads index 7 + 5 = 12 (0.90692); width 6 with code 63 reads
                // index 126, the table's last entry.
                coefficients[k] = kDequantisation[(std::size_t{1} << width) - 1 + code] * gains[k];
            } else {
                // Each zero-width coefficient draws one generator value in coefficient order, so
                // the order of this loop fixes which signs every later block gets.
                coefficients[k] = (noise_.next() >= kPositiveNoiseFrom ? kNoiseLevel : -kNoiseLevel) * gains[k];
            }
        }
        bits.skip(allocation.spare);

        std::array<float, kHalfSamples> spectrum;
        // The upper 64 transform values go into this half's output; the lower 64 are carried on
        // reversed and negated.
        dct_.transform(coefficients.data(), spectrum.data());
        std::int16_t* out = samples + half * kHalfSamples;
        // Each pass writes k and 127 - k, so 64 passes fill the 128 samples. At k = 0, out[0] is
        // nearly the carried overlap_[0] and out[127] nearly -spectrum[64].
        for (int k = 0; k < kOverlap; ++k) {
            const float cs = window[static_cast<std::size_t>(kHalfSamples - 1 - k)];
            const float sn = window[static_cast<std::size_t>(k)];
            const float previous = overlap_[static_cast<std::size_t>(k)];
            const float current = spectrum[static_cast<std::size_t>(kOverlap + k)];
            out[k] = nellymoserSample(cs * previous + sn * current);
            out[kHalfSamples - 1 - k] = nellymoserSample(sn * previous - cs * current);
        }
        // The values carry across block boundaries too; the first block overlaps with zeros. For
        // example, overlap_[0] = -spectrum[63].
        for (int k = 0; k < kOverlap; ++k)
            overlap_[static_cast<std::size_t>(k)] = -spectrum[static_cast<std::size_t>(kOverlap - 1 - k)];
    }
}

bool NellymoserDecoder::emitBlock() {
    decodeBlock(block_.data(), samples_.data());
    filled_ = 0;
    // Without an output this returns true.
    return !output_ || output_(samples_.data(), samples_.size());
}

// Copies only up to the room left in the block. For example, with 60 bytes filled, 10 new bytes
// give 4 to finish the block, then 6 to start the next.
bool NellymoserDecoder::feed(const std::uint8_t* data, std::size_t size) {
    bool ok = true;
    while (size > 0) {
        const std::size_t take = std::min(size, block_.size() - filled_);
        std::memcpy(block_.data() + filled_, data, take);
        filled_ += take;
        data += take;
        size -= take;
        if (filled_ == block_.size())
            ok = emitBlock() && ok;
    }
    return ok;
}

// emitBlock resets filled_, so a second flush gives nothing.
bool NellymoserDecoder::flush() {
    if (filled_ == 0)
        return true;
    std::memset(block_.data() + filled_, 0, block_.size() - filled_);
    return emitBlock();
}

} // namespace tovarel
