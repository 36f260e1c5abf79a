// The Nellymoser decoder: against FFmpeg's decoding of FFmpeg-encoded streams, against a plain
// (slow, double-precision) synthesis, and the codec's worked cases.
#include "audio/nellymoser_bit_allocation.h"
#include "audio/nellymoser_decoder.h"
#include "tests/support/audio_files.h"
#include "tests/support/flv_audio_tags.h"
#include "tests/support/swf_builder.h"
#include "tests/support/test_files.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <numbers>
#include <random>

namespace tovarel {
namespace {

using namespace nellymoser;
using testing::Bytes;

// Collects every block the decoder hands to its callback, checks that each one is exactly
// kBlockSamples long, and returns true from the callback each time. The final flush lets a partly
// filled block reach the output as well.
std::vector<std::int16_t> decodeStream(const std::vector<Bytes>& chunks) {
    std::vector<std::int16_t> samples;
    NellymoserDecoder decoder([&samples](const std::int16_t* block, std::size_t count) {
        EXPECT_EQ(count, std::size_t{kBlockSamples}) << "a whole block at a time";
        samples.insert(samples.end(), block, block + count);
        return true;
    });
    for (const Bytes& chunk : chunks)
        EXPECT_TRUE(decoder.feed(chunk.data(), chunk.size()));
    EXPECT_TRUE(decoder.flush());
    return samples;
}

// Returns the reference's energy over the energy of the difference, in decibels, counted over the
// shorter of the two lengths. Noise is floored at 1e-9 so that identical decodings give a large
// finite figure instead of dividing by zero. For example, noise at 1% of the signal gives
// 10·log10(100) = 20 dB.
double signalToNoise(const std::vector<std::int16_t>& reference, const std::vector<std::int16_t>& decoded) {
    double signal = 0, noise = 0;
    for (std::size_t i = 0; i < reference.size() && i < decoded.size(); ++i) {
        signal += double(reference[i]) * reference[i];
        noise += (double(reference[i]) - decoded[i]) * (double(reference[i]) - decoded[i]);
    }
    return 10 * std::log10(signal / std::max(noise, 1e-9));
}

// FFmpeg draws noise-fill signs from another generator and rounds where we truncate, so the
// decodings differ there and only there. Measured: pure tones 71.7 and 72.0 dB; rich signals
// 32.4 dB (pink noise), 58.1 and 65.0 dB (chirps), 65.0 dB (chord).
TEST(NellymoserDecoderTest, MatchesFfmpegsDecodingOfItsOwnStreams) {
    // Each clip is paired with its lowest acceptable SNR. The pure tones must reach 60 dB and the
    // rich signals 25 dB, both a margin below the measured figures quoted above.
    const struct {
        const char* name;
        double minimumDb;
    } cases[] = {
        {"nelly-tone-16000", 60}, {"nelly-tone-8000", 60},   {"nelly-tones-22050", 25},
        {"nelly-chirp-8000", 25}, {"nelly-noise-11025", 25}, {"nelly-chirp-44100", 25},
    };
    for (const auto& c : cases) {
        // The FLV's audio tag payloads are the encoded stream. The .s16le file beside it holds the
        // expected samples as raw little-endian 16-bit values.
        const auto tags = testing::flvAudioTags(testing::readFile(testing::testDataPath(std::string("codecs/") + c.name + ".flv")));
        const auto reference = testing::samplesFromBytes(testing::readFile(testing::testDataPath(std::string("codecs/") + c.name + ".s16le")));
        ASSERT_FALSE(tags.empty()) << c.name;
        std::vector<Bytes> chunks;
        for (const auto& tag : tags)
            chunks.push_back(tag.payload);
        const auto decoded = decodeStream(chunks);
        // Length is checked separately because signalToNoise only compares the overlapping
        // samples.
        EXPECT_EQ(decoded.size(), reference.size()) << c.name;
        const double snr = signalToNoise(reference, decoded);
        EXPECT_GE(snr, c.minimumDb) << c.name;
        // The measured figure is printed even on success, so a drift towards a threshold shows
        // before it fails.
        std::printf("[ measured ] %s: %.1f dB\n", c.name, snr);
    }
}

// The synthesis written out as sums: y[n] over all 128 coefficients for the 256 window points,
// windowed and overlapped with the previous half-block, in double precision.
class PlainSynthesis {
public:
    // Computes all 2·kHalfSamples window points from the coefficients, weighting each by a sine
    // window. The first half of these points is added to the second half saved from the previous
    // call, and the sum is divided by 8. On the first call previous_ is all zeros, so only the new
    // points contribute.
    std::vector<double> half(const std::array<float, kHalfSamples>& c) {
        std::array<double, 2 * kHalfSamples> z{};
        for (int n = 0; n < 2 * kHalfSamples; ++n) {
            double y = 0;
            for (int k = 0; k < kHalfSamples; ++k)
                y += c[static_cast<std::size_t>(k)] * std::cos(std::numbers::pi / 128 * (n + 64.5) * (k + 0.5));
            z[static_cast<std::size_t>(n)] = std::sin((n + 0.5) * std::numbers::pi / 256) * y;
        }
        std::vector<double> out(kHalfSamples);
        for (int n = 0; n < kHalfSamples; ++n)
            out[static_cast<std::size_t>(n)] = (previous_[static_cast<std::size_t>(kHalfSamples + n)] + z[static_cast<std::size_t>(n)]) / 8;
        // The whole window is kept, although only its second half is used by the next call's
        // overlap.
        previous_ = z;
        return out;
    }

private:
    std::array<double, 2 * kHalfSamples> previous_{};
};

// Decodes each block the straightforward way. The header gives the band levels, which are spread
// over their coefficients. The bit allocation is worked out from those levels and then reused for
// both halves. Coefficient bits are read least-significant first from kHeaderBits on, and each
// half's synthesis yields kHalfSamples samples.
std::vector<std::int16_t> plainDecode(const std::vector<Bytes>& blocks) {
    PlainSynthesis synthesis;
    // A single generator serves the whole stream, so noise signs continue from one block to the
    // next as they would in one decoder.
    NoiseSignGenerator noise;
    std::vector<std::int16_t> out;
    for (const Bytes& block : blocks) {
        const auto bands = nellymoserBandLevels(block.data());
        std::array<float, kCoefficients> levels{};
        std::array<float, kCoefficients> gains{};
        for (std::size_t band = 0, k = 0; band < kBands; ++band)
            for (int i = 0; i < kBandSizes[band]; ++i, ++k) {
                levels[k] = static_cast<float>(bands[band]);
                // The gain doubles with every 2048 of level: level 2048 gives 2, level 0 gives 1
                // and level -2048 gives 0.5.
                gains[k] = static_cast<float>(std::pow(2.0, bands[band] / 2048.0));
            }
        const auto allocation = allocateBits(levels);
        int position = kHeaderBits;
        // Bits are taken from the low end of each byte. For example, position 10 reads byte 1, bit
        // 2.
        auto readBit = [&] { const int bit = (block[static_cast<std::size_t>(position / 8)] >> (position % 8)) & 1; ++position; return bit; };
        for (int half = 0; half < 2; ++half) {
            std::array<float, kHalfSamples> c{};
            for (std::size_t k = 0; k < kCoefficients; ++k) {
                if (allocation.bits[k] > 0) {
                    std::uint32_t v = 0;
                    for (int b = 0; b < allocation.bits[k]; ++b)
                        v |= static_cast<std::uint32_t>(readBit()) << b;
                    // The dequantisation tables for each width sit end to end, and the table for
                    // width b starts at index 2^b − 1. For example, 2 bits with v = 3 reads index
                    // 3 + 3 = 6.
                    c[k] = kDequantisation[(std::size_t{1} << allocation.bits[k]) - 1 + v] * gains[k];
                } else {
                    // A coefficient that gets no bits is filled with ±0.7071 times its gain. The
                    // sign comes from comparing the scaled generator value against a fixed
                    // threshold.
                    c[k] = (noise.next() * 131072.0 >= 1073758208.0 ? 0.7071f : -0.7071f) * gains[k];
                }
            }
            // Skipping the spare bits puts the second half's coefficients at the same place the
            // decoder reads them from.
            position += allocation.spare;
            for (const double value : synthesis.half(c))
                out.push_back(static_cast<std::int16_t>(std::clamp(std::trunc(value), -32768.0, 32767.0)));
        }
    }
    return out;
}

// Runs the decoder and the plain sums over the same blocks: up to 40 whole blocks from a real
// stream, then 20 random ones.
TEST(NellymoserDecoderTest, FastSynthesisEqualsThePlainSums) {
    const auto tags = testing::flvAudioTags(testing::readFile(testing::testDataPath("codecs/nelly-tones-22050.flv")));
    std::vector<Bytes> blocks;
    for (const auto& tag : tags)
        for (std::size_t i = 0; i + kBlockBytes <= tag.payload.size() && blocks.size() < 40; i += kBlockBytes)
            blocks.emplace_back(tag.payload.begin() + static_cast<long>(i), tag.payload.begin() + static_cast<long>(i + kBlockBytes));
    // A fixed seed makes the random blocks the same on every run.
    std::mt19937 random(5);
    for (int i = 0; i < 20; ++i) { // random blocks too: any bit pattern is a block
        Bytes block(kBlockBytes);
        for (auto& byte : block)
            byte = static_cast<std::uint8_t>(random());
        block[0] = static_cast<std::uint8_t>((block[0] & 0xC0) | 20); // keep levels in a sane range
        blocks.push_back(block);
    }
    const auto expected = plainDecode(blocks);
    const auto decoded = decodeStream(blocks);
    ASSERT_EQ(decoded.size(), expected.size());
    // Float against double: about one unit of rounding, more only on the loudest samples.
    for (std::size_t i = 0; i < decoded.size(); ++i)
        ASSERT_NEAR(decoded[i], expected[i], std::max(1.0, 2e-4 * std::abs(expected[i]))) << "sample " << i;
}

// With an all-zero header the first band level is 3134, and each later band falls by 11725. That
// gives 3134 − 11725 = −8591, then −8591 − 11725 = −20316.
TEST(NellymoserDecoderTest, AllZeroHeaderGivesFallingBandLevels) {
    const Bytes block(kBlockBytes, 0);
    const auto levels = nellymoserBandLevels(block.data());
    EXPECT_EQ(levels[0], 3134);
    EXPECT_EQ(levels[1], -8591);
    EXPECT_EQ(levels[2], -20316);
    for (std::size_t band = 1; band < kBands; ++band)
        EXPECT_EQ(levels[band], levels[band - 1] - 11725);
}

// Equal levels move every width together, so the count never lands on 198: 2 bits each (248 in
// all) are trimmed to 2 bits for coefficients 0 to 98 and none after.
TEST(NellymoserBitAllocationTest, EqualLevelsTrimToTheBudget) {
    std::array<float, kCoefficients> levels;
    levels.fill(3134.0f);
    const auto allocation = allocateBits(levels);
    for (std::size_t k = 0; k < kCoefficients; ++k)
        EXPECT_EQ(allocation.bits[k], k <= 98 ? 2 : 0) << k;
    EXPECT_EQ(allocation.spare, 0);
}

// Any band levels a header can code give at most 198 bits, each width within 0 to 6.
TEST(NellymoserBitAllocationTest, NeverMoreThanTheBudget) {
    // Fixed seed; 5000 random headers cover the range of band levels a header can code.
    std::mt19937 random(11);
    for (int trial = 0; trial < 5000; ++trial) {
        Bytes block(kBlockBytes);
        for (auto& byte : block)
            byte = static_cast<std::uint8_t>(random());
        const auto bands = nellymoserBandLevels(block.data());
        std::array<float, kCoefficients> levels{};
        for (std::size_t band = 0, k = 0; band < kBands; ++band)
            for (int i = 0; i < kBandSizes[band]; ++i, ++k)
                levels[k] = static_cast<float>(bands[band]);
        const auto allocation = allocateBits(levels);
        int total = 0;
        for (const int bits : allocation.bits) {
            ASSERT_GE(bits, 0);
            ASSERT_LE(bits, kMaxCoefficientBits);
            total += bits;
        }
        // The allocated bits plus the spare bits must add up to exactly kDetailBits. They can be
        // neither more nor less.
        ASSERT_EQ(total + allocation.spare, kDetailBits) << trial;
        ASSERT_GE(allocation.spare, 0);
    }
}

// The same truncated stream is fed in three ways: as one chunk, one byte at a time, and in 37-byte
// pieces whose last piece is shorter. All three must give identical samples.
TEST(NellymoserDecoderTest, FeedingInAnyChunksGivesTheSameSamples) {
    const auto tags = testing::flvAudioTags(testing::readFile(testing::testDataPath("codecs/nelly-chirp-8000.flv")));
    Bytes stream;
    for (const auto& tag : tags)
        stream.insert(stream.end(), tag.payload.begin(), tag.payload.end());
    stream.resize(stream.size() - 30); // end inside a block
    std::vector<Bytes> single{stream}, bytes, odd;
    for (const std::uint8_t byte : stream)
        bytes.push_back({byte});
    for (std::size_t i = 0; i < stream.size(); i += 37)
        odd.emplace_back(stream.begin() + static_cast<long>(i), stream.begin() + static_cast<long>(std::min(i + 37, stream.size())));
    const auto whole = decodeStream(single);
    // A trailing partial block still counts as a whole block of samples, so the byte count is
    // rounded up to whole blocks.
    EXPECT_EQ(whole.size(), (stream.size() + kBlockBytes - 1) / kBlockBytes * kBlockSamples);
    EXPECT_EQ(decodeStream(bytes), whole);
    EXPECT_EQ(decodeStream(odd), whole);
}

TEST(NellymoserDecoderTest, FlushWritesThePendingBlockOnlyOnce) {
    const Bytes hundred(100, 0x5A);
    // The results imply kBlockBytes is 64 and kBlockSamples is 256. So 100 bytes is one block plus
    // 36 pending bytes, padded to a second block at flush, while 128 bytes is two exact blocks.
    EXPECT_EQ(decodeStream({hundred}).size(), 512u) << "one full block, one zero-padded at flush";
    EXPECT_EQ(decodeStream({Bytes(128, 0x5A)}).size(), 512u) << "nothing pending: nothing repeated";
    // With no input at all, flush produces no samples.
    EXPECT_EQ(decodeStream({}).size(), 0u);
}

TEST(NellymoserDecoderTest, SameStreamSameSamplesEveryTime) {
    // The generator's first outputs are fixed values. Its sequence starts the same in every new
    // instance, which the repeat decoding below relies on.
    NoiseSignGenerator generator;
    const int first[] = {41, 18467, 6334, 26500, 19169};
    for (const int value : first)
        EXPECT_EQ(generator.next(), value);

    std::mt19937 random(3);
    Bytes noisy(kBlockBytes * 20);
    for (auto& byte : noisy)
        byte = static_cast<std::uint8_t>(random() & 0x3F); // low levels: many noise-filled coefficients
    // Each decodeStream call builds a fresh decoder. Equal results therefore show that noise fill
    // depends only on the stream, not on anything left over from an earlier decoder.
    EXPECT_EQ(decodeStream({noisy}), decodeStream({noisy}));
}

TEST(NellymoserDecoderTest, SamplesAreClampedTruncatedAndNeverUndefined) {
    const struct {
        float in;
        std::int16_t out;
    } cases[] = {{40000.0f, 32767}, {-40000.0f, -32768}, {-1.9f, -1}, {1.9f, 1}, {32767.0f, 32767},
                 {-32768.0f, -32768}, {INFINITY, 32767}, {-INFINITY, -32768}, {NAN, 0}};
    // Out-of-range values clamp to the 16-bit limits, fractions truncate toward zero, infinities
    // clamp to the matching limit, and NaN becomes 0.
    for (const auto& c : cases)
        EXPECT_EQ(nellymoserSample(c.in), c.out) << c.in;

    // Largest first level and largest deltas: gains overflow to infinity; the block still decodes.
    Bytes loud(kBlockBytes, 0xFF);
    // Two all-0xFF blocks are 128 bytes, so they must still give 512 samples even though the gains
    // overflow.
    const auto samples = decodeStream({loud, loud});
    EXPECT_EQ(samples.size(), 512u);
}

} // namespace
} // namespace tovarel
