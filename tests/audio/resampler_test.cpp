// Widening 8-bit samples to 16 bits.
#include "audio/resampler.h"

#include <gtest/gtest.h>

namespace tovarel {
namespace {

// Input and output share the channel count and the 11025 Hz rate, so the only conversion asked for
// is widening 8-bit samples to 16 bits.
Resampler widener(int channels) {
    Resampler r;
    r.inChannels = r.outChannels = channels;
    r.inRate = r.outRate = 11025;
    r.inBits = 8;
    r.outBits = 16;
    return r;
}

TEST(ResamplerTest, EightBitSamplesBecomeSixteenBit) {
    const std::uint8_t in[] = {0, 1, 127, 128, 129, 255};
    std::int16_t out[6];
    std::size_t count = 0;
    // A mono call passes nullptr for the second channel on both sides. convert returns 1 on
    // success and sets count to the number of samples written.
    ASSERT_EQ(widener(1).convert(in, nullptr, 6, out, nullptr, count), 1);
    EXPECT_EQ(count, 6u);
    // Each byte x becomes (x − 128) × 256. For example, 0 gives −32768, 129 gives 256 and 255
    // gives 32512.
    const std::int16_t expected[] = {-32768, -32512, -256, 0, 256, 32512};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(out[i], expected[i]) << i;
}

TEST(ResamplerTest, StereoBlocksKeepTheirChannels) {
    std::uint8_t left[1152], right[1152];
    for (int i = 0; i < 1152; ++i) {
        left[i] = static_cast<std::uint8_t>(i);
        right[i] = static_cast<std::uint8_t>(255 - i % 256);
    }
    std::int16_t outLeft[1152], outRight[1152];
    std::size_t count = 0;
    ASSERT_EQ(widener(2).convert(left, right, 1152, outLeft, outRight, count), 1);
    EXPECT_EQ(count, 1152u);
    for (int i = 0; i < 1152; ++i) {
        ASSERT_EQ(outLeft[i], (left[i] - 128) * 256);
        ASSERT_EQ(outRight[i], (right[i] - 128) * 256);
    }
}

TEST(ResamplerTest, FormatsItCannotConvertAreRefused) {
    std::uint8_t in[4] = {};
    std::int16_t out[4];
    // count starts at 9 so that the refusal can be seen to reset it to 0.
    std::size_t count = 9;
    EXPECT_EQ(Resampler().convert(in, nullptr, 4, out, nullptr, count), 0) << "formats not set";
    EXPECT_EQ(count, 0u);
    Resampler rates = widener(1);
    // Only the output rate differs from a working widener, so the refusal comes from the rate
    // change alone.
    rates.outRate = 22050;
    EXPECT_EQ(rates.convert(in, nullptr, 4, out, nullptr, count), 0) << "no rate conversion";
}

} // namespace
} // namespace tovarel
