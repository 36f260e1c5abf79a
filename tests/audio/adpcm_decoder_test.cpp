// The SWF ADPCM decoder: FFmpeg-encoded streams decode exactly as FFmpeg decodes them, and every
// code width, channel count and output size decodes as the codec defines.
#include "audio/adpcm_decoder.h"
#include "tests/support/adpcm_encoder.h"
#include "tests/support/flv_audio_tags.h"
#include "tests/support/swf_builder.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

namespace tovarel {
namespace {

using testing::BitWriter;
using testing::Bytes;

std::vector<std::int32_t> samplesOf(const Bytes& output, bool sixteenBit) {
    std::vector<std::int32_t> samples;
    if (sixteenBit) {
        for (std::size_t i = 0; i + 1 < output.size(); i += 2)
            samples.push_back(static_cast<std::int16_t>(output[i] | (output[i + 1] << 8)));
    } else {
        samples.assign(output.begin(), output.end());
    }
    return samples;
}

std::vector<std::int32_t> decodeAll(const Bytes& data, std::uint32_t frames, bool stereo, bool sixteenBit) {
    AdpcmDecoder decoder(stereo, sixteenBit);
    Bytes output(frames * decoder.frameBytes(), 0xAA);
    BitReader reader(data.data(), data.size());
    decoder.decode(reader, frames, output.data());
    return samplesOf(output, sixteenBit);
}

// FFmpeg's adpcm_swf encoder writes 4-bit codes; its decoder is the reference, sample for sample.
TEST(AdpcmDecoderTest, DecodesFfmpegEncodedFlvExactlyAsFfmpeg) {
    for (const char* name : {"adpcm-chirp-mono-22050", "adpcm-noise-mono-11025", "adpcm-mix-stereo-44100",
                             "adpcm-chirp-stereo-11025"}) {
        SCOPED_TRACE(name);
        const auto tags = testing::flvAudioTags(testing::readFile(testing::testDataPath(std::string("codecs/") + name + ".flv")));
        const Bytes reference = testing::readFile(testing::testDataPath(std::string("codecs/") + name + ".s16le"));
        ASSERT_FALSE(tags.empty());
        ASSERT_FALSE(reference.empty());
        Bytes decoded;
        for (const auto& tag : tags) {
            const bool stereo = tag.formatByte & 1;
            AdpcmDecoder decoder(stereo, true);
            Bytes output(decoder.framesInPayload(tag.payload.data(), tag.payload.size()) * decoder.frameBytes());
            BitReader reader(tag.payload.data(), tag.payload.size());
            const std::size_t written = decoder.decodeToEnd(reader, tag.payload.size(), output.data(), output.size());
            EXPECT_EQ(written, output.size());
            decoded.insert(decoded.end(), output.begin(), output.begin() + static_cast<long>(written));
        }
        EXPECT_EQ(decoded.size(), reference.size());
        EXPECT_TRUE(decoded == reference) << "first difference at byte "
                                          << std::mismatch(decoded.begin(), decoded.end(), reference.begin(), reference.end()).first - decoded.begin();
    }
}

// Our own encoder covers the widths FFmpeg does not write, in both output sizes and channel counts,
// across packet boundaries.
TEST(AdpcmDecoderTest, EveryCodeWidthChannelCountAndSampleSize) {
    const testing::Samples left = testing::melody({60, 67, 72, 76}, 0.1, 22050);
    const testing::Samples right = testing::chime(300, 0.4, 22050);
    for (const bool sixteenBit : {true, false}) {
        for (const unsigned channels : {1u, 2u}) {
            testing::Samples input = channels == 2 ? testing::interleave(left, right) : left;
            if (!sixteenBit) {
                for (auto& sample : input)
                    sample = static_cast<std::int16_t>((sample >> 8) + 128);
            }
            for (unsigned codeBits = 2; codeBits <= 5; ++codeBits) {
                SCOPED_TRACE(std::to_string(codeBits) + " bits, " + std::to_string(channels) + " channels, " +
                             (sixteenBit ? "16" : "8") + "-bit");
                const auto stream = testing::encodeSwfAdpcm(input, channels, codeBits, sixteenBit);
                const auto frames = static_cast<std::uint32_t>(input.size() / channels);
                ASSERT_GT(frames, 2 * 4096u) << "spans packets";
                EXPECT_EQ(decodeAll(stream.bytes, frames, channels == 2, sixteenBit), stream.expected);

                AdpcmDecoder decoder(channels == 2, sixteenBit);
                EXPECT_GE(decoder.framesInPayload(stream.bytes.data(), stream.bytes.size()), frames);
            }
        }
    }
}

// A hand-made stream: code size 3 (5-bit codes), sample 0, step index 20 (step 50), then the
// code with all four magnitude bits set: 50 + 25 + 12 + 6 + 3 = 96.
TEST(AdpcmDecoderTest, FiveBitCodeWithAllMagnitudeBits) {
    BitWriter bits;
    bits.bits(3, 2);
    bits.bits(0, 16);
    bits.bits(20, 6);
    bits.bits(0b01111, 5); // +96, index 20 + 16 = 36 (step 230)
    bits.bits(0b11111, 5); // -(230 + 115 + 57 + 28 + 14) = -444
    EXPECT_EQ(decodeAll(bits.finish(), 3, false, true), (std::vector<std::int32_t>{0, 96, 96 - 444}));
}

TEST(AdpcmDecoderTest, PredictorClampsAndGoesOnFromTheClampedValue) {
    for (const int sign : {1, -1}) {
        BitWriter bits;
        bits.bits(2, 2); // 4-bit codes
        bits.bits(static_cast<std::uint32_t>(sign * 32000), 16);
        bits.bits(63, 6);                      // step 3024
        bits.bits(sign > 0 ? 0b0111 : 0b1111, 4); // 3024 + 1512 + 756 + 378 = 5670: clamped
        bits.bits(sign > 0 ? 0b1000 : 0b0000, 4); // index 71, step 6484: 810 back from the clamped value
        EXPECT_EQ(decodeAll(bits.finish(), 3, false, true),
                  (std::vector<std::int32_t>{sign * 32000, sign > 0 ? 32767 : -32768, sign > 0 ? 31957 : -31958}));
    }
}

TEST(AdpcmDecoderTest, EightBitOutputStaysWithinAByteForMonoAndStereo) {
    BitWriter bits;
    bits.bits(2, 2);
    bits.bits(250, 8);
    bits.bits(30, 6); // step 66
    bits.bits(5, 8);
    bits.bits(30, 6);
    bits.bits(0b0111, 4); // left: up, clamped to 255
    bits.bits(0b1111, 4); // right: down, clamped to 0
    EXPECT_EQ(decodeAll(bits.finish(), 2, true, false), (std::vector<std::int32_t>{250, 5, 255, 0}));
}

TEST(AdpcmDecoderTest, StereoAlternatesStartingWithTheLeftInitialSample) {
    BitWriter bits;
    bits.bits(0, 2); // 2-bit codes
    bits.bits(1000, 16);
    bits.bits(0, 6);
    bits.bits(static_cast<std::uint32_t>(-1000), 16);
    bits.bits(0, 6);
    bits.bits(0b01, 2); // left + (7 + 3)
    bits.bits(0b11, 2); // right - (7 + 3)
    EXPECT_EQ(decodeAll(bits.finish(), 2, true, true), (std::vector<std::int32_t>{1000, -1000, 1010, -1010}));
}

// 4097 frames of 4-bit mono: packet headers at frame 0 and frame 4096.
TEST(AdpcmDecoderTest, SecondPacketHeaderAtFrame4096) {
    BitWriter bits;
    bits.bits(2, 2);
    bits.bits(100, 16);
    bits.bits(0, 6);
    for (int frame = 1; frame < 4096; ++frame)
        bits.bits(0, 4); // each + (7 >> 3) = +0, index stays 0
    bits.bits(static_cast<std::uint32_t>(-5000), 16);
    bits.bits(0, 6);
    const auto samples = decodeAll(bits.finish(), 4097, false, true);
    EXPECT_EQ(samples[0], 100);
    EXPECT_EQ(samples[4095], 100);
    EXPECT_EQ(samples[4096], -5000);
}

TEST(AdpcmDecoderTest, OneFrameBlockYieldsTheInitialSampleAfterTheCodeSize) {
    BitWriter bits;
    bits.bits(1, 2);
    bits.bits(static_cast<std::uint32_t>(-321), 16);
    bits.bits(5, 6);
    const Bytes data = bits.finish();
    EXPECT_EQ(decodeAll(data, 1, false, true), std::vector<std::int32_t>{-321});
    EXPECT_EQ(decodeAll({}, 0, false, true), std::vector<std::int32_t>{});
}

// A block that promises more frames than its data holds: the decoder stops at the data's end and
// the missing frames hold the last value; nothing is read or written outside the buffers.
TEST(AdpcmDecoderTest, DataEndingEarlyRepeatsTheLastFrames) {
    const testing::Samples input = testing::interleave(testing::tone(440, 0.05, 22050), testing::tone(220, 0.05, 22050));
    const auto stream = testing::encodeSwfAdpcm(input, 2, 4, true);
    const Bytes cut(stream.bytes.begin(), stream.bytes.begin() + 200);
    AdpcmDecoder decoder(true, true);
    const auto decodable = static_cast<std::size_t>(decoder.framesInPayload(cut.data(), cut.size()));
    const auto samples = decodeAll(cut, 1000, true, true);
    ASSERT_EQ(samples.size(), 2000u);
    for (std::size_t i = 0; i < decodable * 2; ++i)
        ASSERT_EQ(samples[i], stream.expected[i]) << i;
    for (std::size_t i = decodable * 2; i < samples.size(); ++i)
        ASSERT_EQ(samples[i], samples[decodable * 2 - 2 + i % 2]) << i;

    const auto nothing = decodeAll(Bytes{0x80}, 3, false, false);
    EXPECT_EQ(nothing, (std::vector<std::int32_t>{128, 128, 128})) << "no whole frame: 8-bit silence";
}

// The whole-payload decoding takes every frame whose bits lie inside the payload, including the
// frames that sit in the last byte (a rule that stops at the last byte fetched loses up to 3).
TEST(AdpcmDecoderTest, DecodeToEndTakesEveryWholeFrameOfThePayload) {
    const struct {
        unsigned codeBits;
        std::size_t bytes;
        std::size_t frames;
    } cases[] = {
        // 2 + 22 header bits, then 2-bit codes: 3 bytes hold the header and no code.
        {2, 3, 1},
        {2, 4, 5},   // 8 more bits: 4 codes
        {3, 4, 3},   // 8 bits: two 3-bit codes
        {5, 5, 4},   // 16 bits: three 5-bit codes
    };
    for (const auto& c : cases) {
        Bytes payload(c.bytes, 0);
        payload[0] = static_cast<std::uint8_t>((c.codeBits - 2) << 6);
        AdpcmDecoder decoder(false, true);
        EXPECT_EQ(decoder.framesInPayload(payload.data(), payload.size()), c.frames) << c.codeBits << "/" << c.bytes;
        Bytes output(c.frames * 2);
        BitReader reader(payload.data(), payload.size());
        EXPECT_EQ(decoder.decodeToEnd(reader, payload.size(), output.data(), output.size()), c.frames * 2);
        EXPECT_LE(reader.position(), payload.size());
    }
    AdpcmDecoder decoder(false, true);
    BitReader empty;
    Bytes output(16);
    EXPECT_EQ(decoder.decodeToEnd(empty, 0, output.data(), output.size()), 0u);
}

} // namespace
} // namespace tovarel
