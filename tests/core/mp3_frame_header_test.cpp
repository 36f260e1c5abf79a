// MPEG audio frame headers: the values the extractors take from real MP3 frames.
#include "core/mp3_frame_header.h"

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

} // namespace
} // namespace tovarel
