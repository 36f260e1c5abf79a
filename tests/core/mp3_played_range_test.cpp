// What a movie plays of an MP3 sound, and the Info frame that says so.
#include "core/mp3_info_frame.h"
#include "core/mp3_played_range.h"

#include <algorithm>
#include <string_view>
#include <gtest/gtest.h>

namespace tovarel {
namespace {

Mp3FrameHeader layer3(std::uint8_t version, std::uint32_t rate, std::uint8_t channels) {
    Mp3FrameHeader header;
    header.version = version;
    header.layer = 3;
    header.sampleRate = rate;
    header.channels = channels;
    header.samplesPerFrame = version == 10 ? 1152 : 576;
    return header;
}

TEST(Mp3PlayedRangeTest, TheRangeBecomesTrimsOrSaysWhyNot) {
    const Mp3FrameHeader mpeg1 = layer3(10, 44100, 2);
    const struct {
        std::int32_t seek;
        std::uint32_t count;
        std::uint64_t frameSamples;
        bool decodable;          // a decoded file can be cut to it
        std::uint64_t head, tail;
        InfoTrim::Kind info;
        std::uint32_t delay, padding;
        const char* problem;     // the start of the reason, where there is one
    } cases[] = {
        // Flash's own encoder: 1661 samples in, ending 175 before the frames do.
        {1661, 18900, 20736, true, 1661, 175, InfoTrim::Kind::InfoFrame, 1132, 704, ""},
        // LAME's figures: 576 + 529 in.
        {1105, 10000, 11520, true, 1105, 415, InfoTrim::Kind::InfoFrame, 576, 944, ""},
        // The whole of the frames: they alone play it.
        {0, 20736, 20736, true, 0, 0, InfoTrim::Kind::None, 0, 0, ""},
        // The range ends where the frames do.
        {529, 20207, 20736, true, 529, 0, InfoTrim::Kind::InfoFrame, 0, 529, ""},
        // Flex's figures: the decoder's delay in, as many samples as the frames hold.
        {529, 20736, 20736, false, 0, 0, InfoTrim::Kind::Impossible, 0, 0, "it plays 20736 samples from sample 529, past the end"},
        {-5, 100, 20736, false, 0, 0, InfoTrim::Kind::Impossible, 0, 0, "its seek of -5 samples is negative"},
        // Decoded sound can be cut anywhere; an Info frame cannot start before the decoder's delay.
        {300, 1000, 20736, true, 300, 19436, InfoTrim::Kind::Impossible, 0, 0, "its seek of 300 samples is shorter than"},
        {0, 10000, 20736, true, 0, 10736, InfoTrim::Kind::Impossible, 0, 0, "its seek of 0 samples is shorter than"},
        // A padding of more than 12 bits.
        {1105, 1000, 20736, true, 1105, 18631, InfoTrim::Kind::Impossible, 0, 0, "it skips more of its frames"},
        {4624, 1000, 20736, true, 4624, 15112, InfoTrim::Kind::Impossible, 0, 0, "it skips more of its frames"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "seek " << c.seek << ", count " << c.count << " of " << c.frameSamples);
        const Mp3Playing playing{{c.seek, c.count}, mpeg1, c.frameSamples};
        const DecodedTrim decoded = decodedTrim(playing);
        EXPECT_EQ(decoded.possible, c.decodable);
        if (decoded.possible) {
            EXPECT_EQ(decoded.head, c.head);
            EXPECT_EQ(decoded.tail, c.tail);
        }
        const InfoTrim info = infoTrim(playing);
        EXPECT_EQ(info.kind, c.info);
        EXPECT_EQ(info.delay, c.delay);
        EXPECT_EQ(info.padding, c.padding);
        EXPECT_EQ(info.problem.rfind(c.problem, 0), 0u) << info.problem;
        if (info.kind == InfoTrim::Kind::InfoFrame) { // what FFmpeg then plays: frames - delay - padding
            EXPECT_EQ(c.frameSamples - info.delay - info.padding, c.count);
        }
    }
    EXPECT_EQ(infoTrim({{1661, 18900}, layer3(10, 44100, 2), 20736}).kind, InfoTrim::Kind::InfoFrame);
    Mp3FrameHeader layer2 = mpeg1;
    layer2.layer = 2;
    EXPECT_EQ(infoTrim({{1661, 18900}, layer2, 20736}).kind, InfoTrim::Kind::Impossible);
}

TEST(Mp3InfoFrameTest, EveryShapeIsAWholeFrameThatReadsBack) {
    const Mp3FrameHeader shapes[] = {
        layer3(10, 44100, 2), layer3(10, 48000, 1), layer3(10, 32000, 2), layer3(20, 22050, 2),
        layer3(20, 16000, 1), layer3(25, 11025, 2), layer3(25, 8000, 1),
    };
    for (const Mp3FrameHeader& like : shapes) {
        SCOPED_TRACE(testing::Message() << int{like.version} << " " << like.sampleRate << " Hz " << int{like.channels});
        const Mp3InfoFacts facts{1234, 567890, 1132, 704, true};
        const std::vector<std::uint8_t> frame = mp3InfoFrame(like, facts);
        const auto header = parseMp3FrameHeader(frame.data(), frame.size());
        ASSERT_TRUE(header);
        EXPECT_EQ(header->frameLength, frame.size()) << "a frame of its own, which decoders skip as one";
        EXPECT_EQ(header->sampleRate, like.sampleRate);
        EXPECT_EQ(header->channels, like.channels);
        EXPECT_EQ(header->layer, 3);
        const auto read = readMp3InfoFrame(frame.data(), frame.size());
        ASSERT_TRUE(read);
        EXPECT_EQ(read->frames, facts.frames);
        EXPECT_EQ(read->bytes, facts.bytes);
        EXPECT_EQ(read->delay, facts.delay);
        EXPECT_EQ(read->padding, facts.padding);
        EXPECT_TRUE(read->hasTrim);
        // LAME's CRC-16 of everything before it, which decoders check before they trust the trim.
        std::uint16_t crc = 0;
        const std::string_view encoder = "LAME";
        const auto lame = std::search(frame.begin(), frame.end(), encoder.begin(), encoder.end());
        ASSERT_NE(lame, frame.end());
        const std::size_t crcAt = static_cast<std::size_t>(lame - frame.begin()) + 34;
        for (std::size_t i = 0; i < crcAt; ++i) {
            crc ^= frame[i];
            for (int bit = 0; bit < 8; ++bit)
                crc = static_cast<std::uint16_t>((crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1);
        }
        EXPECT_EQ(frame[crcAt], crc >> 8);
        EXPECT_EQ(frame[crcAt + 1], crc & 0xFF);
    }
    EXPECT_FALSE(readMp3InfoFrame(nullptr, 0));
    const std::vector<std::uint8_t> silent(417, 0);
    EXPECT_FALSE(readMp3InfoFrame(silent.data(), silent.size()));
}

} // namespace
} // namespace tovarel
