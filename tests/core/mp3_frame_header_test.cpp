// MPEG audio frame headers: the values the extractors take from real MP3 frames.
#include "core/mp3_frame_header.h"

#include <array>
#include <gtest/gtest.h>

namespace tovarel {
namespace {

TEST(Mp3FrameHeaderTest, ValidHeaders) {
    const struct {
        std::uint8_t bytes[4];
        std::uint8_t version, layer;
        std::uint32_t bitrate, sampleRate;
        std::uint8_t channels;
        std::uint32_t frameLength, samplesPerFrame;
    } cases[] = {
        {{0xFF, 0xFB, 0x90, 0x44}, 10, 3, 128000, 44100, 2, 417, 1152}, // the common MPEG-1 layer III frame
        {{0xFF, 0xFB, 0x92, 0xC4}, 10, 3, 128000, 44100, 1, 418, 1152}, // padded, mono
        {{0xFF, 0xF3, 0x40, 0xC4}, 20, 3, 32000, 22050, 1, 104, 576},   // MPEG-2 (as in 22 kHz movies)
        {{0xFF, 0xE3, 0x10, 0xC4}, 25, 3, 8000, 11025, 1, 52, 576},     // MPEG-2.5 (as in 11 kHz movies)
        {{0xFF, 0xE3, 0x14, 0xC4}, 25, 3, 8000, 12000, 1, 48, 576},     // a rate no SWF rate code has
        {{0xFF, 0xF3, 0x84, 0x00}, 20, 3, 64000, 24000, 2, 192, 576},
        {{0xFF, 0xFD, 0x90, 0x00}, 10, 2, 160000, 44100, 2, 522, 1152},
        {{0xFF, 0xFF, 0x40, 0x00}, 10, 1, 128000, 44100, 2, 136, 384},
    };
    for (const auto& c : cases) {
        const auto header = parseMp3FrameHeader(c.bytes, 4);
        ASSERT_TRUE(header) << std::hex << int(c.bytes[1]) << int(c.bytes[2]);
        EXPECT_EQ(header->version, c.version);
        EXPECT_EQ(header->layer, c.layer);
        EXPECT_EQ(header->bitrate, c.bitrate);
        EXPECT_EQ(header->sampleRate, c.sampleRate);
        EXPECT_EQ(header->channels, c.channels);
        EXPECT_EQ(header->frameLength, c.frameLength);
        EXPECT_EQ(header->samplesPerFrame, c.samplesPerFrame);
    }
}

TEST(Mp3FrameHeaderTest, InvalidHeaders) {
    const std::uint8_t cases[][4] = {
        {0xFF, 0x7B, 0x90, 0x44}, // sync word incomplete
        {0xFE, 0xFB, 0x90, 0x44},
        {0xFF, 0xEB, 0x90, 0x44}, // reserved version
        {0xFF, 0xF9, 0x90, 0x44}, // reserved layer
        {0xFF, 0xFB, 0x00, 0x44}, // free format
        {0xFF, 0xFB, 0xF0, 0x44}, // bad bitrate
        {0xFF, 0xFB, 0x9C, 0x44}, // reserved rate
        {0x49, 0x44, 0x33, 0x03}, // "ID3"
    };
    for (const auto& bytes : cases)
        EXPECT_FALSE(parseMp3FrameHeader(bytes, 4)) << std::hex << int(bytes[0]) << int(bytes[1]) << int(bytes[2]);
    const std::uint8_t good[4] = {0xFF, 0xFB, 0x90, 0x44};
    EXPECT_FALSE(parseMp3FrameHeader(good, 3)) << "needs four bytes";
}

// Every version, layer, bitrate index, rate index and padding against the tables published in
// ISO/IEC 11172-3 and 13818-3: a wrong entry in a table (320 kbps read as 256) moves the frame
// lengths, rates and counts of every MP3 sound that uses it.
TEST(Mp3FrameHeaderTest, EveryHeaderMatchesThePublishedTables) {
    using Kbps = std::array<std::uint32_t, 14>; // bitrate indexes 1 to 14
    const Kbps mpeg1Layer1{32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448};
    const Kbps mpeg1Layer2{32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};
    const Kbps mpeg1Layer3{32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    const Kbps mpeg2Layer1{32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256};
    const Kbps mpeg2Layers2And3{8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    const struct {
        std::uint8_t versionBits; // as in the header: 3 = MPEG-1, 2 = MPEG-2, 0 = MPEG-2.5
        std::uint8_t version;
        std::array<std::uint32_t, 3> rates;
        std::array<const Kbps*, 3> bitrates; // layers I, II, III
    } versions[] = {
        {3, 10, {44100, 48000, 32000}, {&mpeg1Layer1, &mpeg1Layer2, &mpeg1Layer3}},
        {2, 20, {22050, 24000, 16000}, {&mpeg2Layer1, &mpeg2Layers2And3, &mpeg2Layers2And3}},
        {0, 25, {11025, 12000, 8000}, {&mpeg2Layer1, &mpeg2Layers2And3, &mpeg2Layers2And3}},
    };
    int checked = 0;
    for (const auto& v : versions) {
        for (std::uint8_t layer = 1; layer <= 3; ++layer) {
            const std::uint8_t layerBits = static_cast<std::uint8_t>(4 - layer);
            const std::uint32_t samples = layer == 1 ? 384 : layer == 2 || v.version == 10 ? 1152 : 576;
            for (std::uint8_t index = 0; index <= 15; ++index) {
                for (std::uint8_t rate = 0; rate < 3; ++rate) {
                    for (std::uint8_t padding = 0; padding < 2; ++padding) {
                        const std::uint8_t bytes[4] = {0xFF, static_cast<std::uint8_t>(0xE0 | v.versionBits << 3 | layerBits << 1 | 1),
                                                       static_cast<std::uint8_t>(index << 4 | rate << 2 | padding << 1), 0xC0};
                        const auto header = parseMp3FrameHeader(bytes, 4);
                        SCOPED_TRACE(::testing::Message() << "MPEG " << int(v.version) << " layer " << int(layer) << " bitrate index "
                                                          << int(index) << " rate index " << int(rate) << " padding " << int(padding));
                        if (index == 0 || index == 15) {
                            EXPECT_FALSE(header) << "free format and the forbidden index have no length";
                            continue;
                        }
                        ASSERT_TRUE(header);
                        const std::uint32_t bitrate = (*v.bitrates[layer - 1])[index - 1] * 1000;
                        const std::uint32_t sampleRate = v.rates[rate];
                        // Bytes a frame: slots of 4 bytes in layer I, of 1 byte in layers II and III.
                        const std::uint32_t length = layer == 1 ? (12 * bitrate / sampleRate + padding) * 4
                                                                : samples / 8 * bitrate / sampleRate + padding;
                        EXPECT_EQ(header->version, v.version);
                        EXPECT_EQ(header->layer, layer);
                        EXPECT_EQ(header->bitrate, bitrate);
                        EXPECT_EQ(header->sampleRate, sampleRate);
                        EXPECT_EQ(header->samplesPerFrame, samples);
                        EXPECT_EQ(header->frameLength, length);
                        EXPECT_EQ(header->channels, 1);
                        ++checked;
                    }
                }
            }
        }
    }
    EXPECT_EQ(checked, 3 * 3 * 14 * 3 * 2);
}

} // namespace
} // namespace tovarel
