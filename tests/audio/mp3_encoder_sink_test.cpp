// The LAME sink: parameter clamping, bare MPEG frames, never replacing a file.
#include "audio/mp3_encoder_sink.h"
#include "platform/file.h"
#include "core/mp3_frame_header.h"
#include "tests/support/signals.h"
#include "tests/support/swf_builder.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

namespace tovarel {
namespace {

TEST(Mp3EncoderSinkTest, ParametersAreClamped) {
    testing::TempFolder folder;
    platform::File file = platform::File::createNew(folder.file("p.mp3"));
    Mp3EncoderSink sink;
    ASSERT_TRUE(sink.open(file));
    const struct {
        void (*set)(Mp3EncoderSink&);
        int (*get)(const Mp3EncoderSink&);
        int expected;
    } cases[] = {
        {[](Mp3EncoderSink& s) { s.setBitrate(4); }, [](const Mp3EncoderSink& s) { return s.bitrate(); }, 8},
        {[](Mp3EncoderSink& s) { s.setBitrate(500); }, [](const Mp3EncoderSink& s) { return s.bitrate(); }, 320},
        {[](Mp3EncoderSink& s) { s.setBitrate(96); }, [](const Mp3EncoderSink& s) { return s.bitrate(); }, 96},
        {[](Mp3EncoderSink& s) { s.setChannels(0); }, [](const Mp3EncoderSink& s) { return s.channels(); }, 1},
        {[](Mp3EncoderSink& s) { s.setChannels(6); }, [](const Mp3EncoderSink& s) { return s.channels(); }, 2},
        {[](Mp3EncoderSink& s) { s.setMode(2); }, [](const Mp3EncoderSink& s) { return s.mode(); }, 0},
        {[](Mp3EncoderSink& s) { s.setMode(3); }, [](const Mp3EncoderSink& s) { return s.mode(); }, 3},
        {[](Mp3EncoderSink& s) { s.setMode(1); }, [](const Mp3EncoderSink& s) { return s.mode(); }, 1},
    };
    for (const auto& c : cases) {
        c.set(sink);
        EXPECT_EQ(c.get(sink), c.expected);
    }
}

// The file holds bare MPEG audio frames: no ID3 tag at either end, no Xing/Info frame first
// (LAME's version string in the first frames' ancillary bits is part of the audio data); and
// even a source shorter than one frame yields the frames the flush writes.
TEST(Mp3EncoderSinkTest, WritesBareFramesEvenForTinyInput) {
    testing::TempFolder folder;
    for (const std::size_t samples : {std::size_t{100}, std::size_t{44100}}) {
        const std::string path = folder.file("out-" + std::to_string(samples) + ".mp3");
        const testing::Samples tone = testing::tone(440, static_cast<double>(samples) / 44100, 44100);
        platform::File output = platform::File::createNew(path);
        Mp3EncoderSink sink;
        ASSERT_TRUE(sink.open(output));
        sink.setChannels(1);
        sink.setInputSampleRate(44100);
        sink.setVbrTag(false);
        sink.setBitrate(96);
        sink.setOutputSampleRate(44100);
        sink.setMode(3);
        ASSERT_TRUE(sink.initParams());
        ASSERT_TRUE(sink.encode(tone.data(), nullptr, tone.size()));
        EXPECT_EQ(sink.outputSampleRate(), 44100);
        ASSERT_TRUE(sink.close());
        EXPECT_TRUE(output.isOpen()) << "the file is its owner's to close";
        ASSERT_TRUE(output.close());

        const testing::Bytes file = testing::readFile(path);
        ASSERT_GE(file.size(), 4u);
        const auto header = parseMp3FrameHeader(file.data(), file.size());
        ASSERT_TRUE(header) << "starts with an MPEG frame header";
        EXPECT_EQ(header->bitrate, 96000u);
        const std::string text(file.begin(), file.end());
        EXPECT_EQ(text.find("Xing"), std::string::npos);
        EXPECT_EQ(text.find("Info"), std::string::npos);
        EXPECT_NE(text.substr(0, 3), "ID3");
        EXPECT_TRUE(file.size() < 128 || text.substr(file.size() - 128, 3) != "TAG");
        // Frame by frame to the end: nothing but frames.
        std::size_t offset = 0;
        while (offset < file.size()) {
            const auto frame = parseMp3FrameHeader(file.data() + offset, file.size() - offset);
            ASSERT_TRUE(frame) << "at " << offset;
            offset += frame->frameLength;
        }
        EXPECT_EQ(offset, file.size());
    }
}

// Every byte the encoder writes is also shown to the watcher, the flush's too: what counts the
// frames written sees the whole file.
TEST(Mp3EncoderSinkTest, TheWatcherSeesEveryByteWritten) {
    testing::TempFolder folder;
    const std::string path = folder.file("watched.mp3");
    platform::File file = platform::File::createNew(path);
    Mp3EncoderSink sink;
    ASSERT_TRUE(sink.open(file));
    testing::Bytes seen;
    sink.watchOutput([&seen](const std::uint8_t* data, std::size_t size) { seen.insert(seen.end(), data, data + size); });
    sink.setChannels(2);
    sink.setInputSampleRate(22050);
    sink.setVbrTag(false);
    sink.setBitrate(64);
    sink.setOutputSampleRate(22050);
    sink.setMode(1);
    ASSERT_TRUE(sink.initParams());
    const testing::Samples tone = testing::tone(330, 0.5, 22050);
    testing::Samples stereo;
    for (const std::int16_t sample : tone)
        stereo.insert(stereo.end(), {sample, static_cast<std::int16_t>(-sample)});
    ASSERT_TRUE(sink.encodeInterleaved(stereo.data(), tone.size()));
    ASSERT_TRUE(sink.close());
    ASSERT_TRUE(file.close());
    EXPECT_FALSE(seen.empty());
    EXPECT_EQ(testing::readFile(path), seen);
}

} // namespace
} // namespace tovarel
