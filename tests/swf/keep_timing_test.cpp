// Keeping the timing of stream sounds: where a timeline runs frames without blocks after the
// samples delivered were used up, the file gets silence of that length; blocks clumped into
// alternate frames are no gap. MP3 gaps become silent frames; the real frames stay byte-exact.
#include "audio/audio_library.h"
#include "core/mp3_frame_header.h"
#include "tests/support/audio_files.h"
#include "tests/support/mp3_frames.h"
#include "tests/support/source_runs.h"
#include "tests/support/swf_builder.h"
#include "tests/support/swf_sound_tags.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

namespace tovarel {
namespace {

using namespace testing;

constexpr std::uint16_t kTwelveAndAHalfFps = 0x0C80;
constexpr std::size_t kFrameSamples = 882; // 11025 Hz at 12.5 frames a second

// A movie at 12.5 fps whose stream has, in each frame, the given block (none when empty), on the
// main timeline or in a sprite placed on it.
Bytes streamMovie(std::uint8_t formatByte, std::uint16_t samplesPerBlock, const std::vector<Bytes>& blocks, bool inSprite) {
    Bytes timeline = streamHeadTag(formatByte, samplesPerBlock);
    for (const Bytes& block : blocks) {
        if (!block.empty())
            appendBytes(timeline, streamBlockTag(block));
        appendBytes(timeline, tag(SwfTag::ShowFrame, {}));
    }
    SwfBuilder movie;
    MovieHeader header;
    header.frameRate = kTwelveAndAHalfFps;
    header.frameCount = static_cast<std::uint16_t>(inSprite ? 1 : blocks.size());
    movie.header(header);
    if (inSprite) {
        appendBytes(timeline, tag(SwfTag::End, {}));
        movie.add(spriteTag(9, timeline, static_cast<std::uint16_t>(blocks.size()))).add(tag(SwfTag::ShowFrame, {}));
    } else {
        movie.add(timeline);
    }
    movie.add(tag(SwfTag::End, {}));
    return movie.build(SwfCompression::Zlib);
}

Samples slice(const Samples& samples, std::size_t from, std::size_t count) {
    return Samples(samples.begin() + static_cast<std::ptrdiff_t>(from), samples.begin() + static_cast<std::ptrdiff_t>(from + count));
}

class KeepTimingTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(startAudioLibrary(), AudioLibraryStart::Ready); }

    // Converts the movie to `target` and returns the one sound it gave.
    SoundElement convert(const Bytes& movie, bool keepTiming, bool toMp3) {
        const std::string path = folder.file("movie.swf");
        EXPECT_TRUE(writeFile(path, movie));
        RunSettings settings;
        settings.output.format = toMp3 ? OutputFormat::Mp3 : OutputFormat::Wav;
        settings.keepTiming = keepTiming;
        const JobResult swf = convertFile(path, settings, progress);
        EXPECT_TRUE(swf.succeeded()) << swf.failure.text;
        EXPECT_EQ(swf.elements().size(), 1u);
        return swf.elements().empty() ? SoundElement{} : swf.elements()[0];
    }

    TempFolder folder;
    NullProgress progress;
};

TEST_F(KeepTimingTest, GapsInPcmStreamsBecomeSilenceAndClumpedBlocksDoNot) {
    const Samples first = tone(440, 10.0 * kFrameSamples / 11025, 11025);
    const Samples second = tone(880, 5.0 * kFrameSamples / 11025, 11025);
    // Frames 0-9 sound, 10-14 are silent, 15-19 sound again.
    std::vector<Bytes> withGap;
    for (std::size_t frame = 0; frame < 20; ++frame) {
        if (frame < 10)
            withGap.push_back(littleEndianBytes(slice(first, frame * kFrameSamples, kFrameSamples)));
        else if (frame < 15)
            withGap.push_back({});
        else
            withGap.push_back(littleEndianBytes(slice(second, (frame - 15) * kFrameSamples, kFrameSamples)));
    }
    // Two frames' samples in every other frame: no gap.
    std::vector<Bytes> clumped;
    for (std::size_t frame = 0; frame < 10; ++frame)
        clumped.push_back(frame % 2 == 0 ? littleEndianBytes(slice(first, frame * kFrameSamples, 2 * kFrameSamples)) : Bytes{});

    Samples joined = first;
    joined.insert(joined.end(), second.begin(), second.end());
    Samples timed = first;
    timed.resize(first.size() + 5 * kFrameSamples, 0);
    timed.insert(timed.end(), second.begin(), second.end());
    const std::uint8_t pcm16 = soundFormatByte(SoundFormat::PcmLittleEndian, 1, true, false);
    const struct {
        const char* what;
        std::vector<Bytes> blocks;
        bool inSprite;
        bool keepTiming;
        Samples expected;
    } cases[] = {
        {"a gap, timing kept", withGap, false, true, timed},
        {"a gap in a sprite's stream, timing kept", withGap, true, true, timed},
        {"a gap, blocks joined as by default", withGap, false, false, joined},
        {"clumped blocks, timing kept", clumped, false, true, first},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SoundElement sound = convert(streamMovie(pcm16, kFrameSamples, c.blocks, c.inSprite), c.keepTiming, false);
        EXPECT_EQ(sound.sampleCount, c.expected.size());
        EXPECT_EQ(decodeSoundFile(sound.path), c.expected);
        platform::removeFile(sound.path);
    }
}

// 8-bit samples are unsigned: their silence is 0x80, not 0.
TEST_F(KeepTimingTest, EightBitSilenceIsTheMiddleValue) {
    const Bytes block(kFrameSamples, 0xC0);
    const SoundElement sound = convert(
        streamMovie(soundFormatByte(SoundFormat::PcmLittleEndian, 1, false, false), kFrameSamples, {block, {}, {}, block}, false),
        true, false);
    Bytes expected = block;
    expected.resize(3 * kFrameSamples, 0x80);
    appendBytes(expected, block);
    const Bytes wav = readFile(sound.path);
    ASSERT_EQ(wav.size(), 44 + expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), wav.begin() + 44));
}

// 22050 Hz MP3 at 12.5 fps: 1764 samples a frame, three MP3 frames of 576 to a block. After ten
// blocks (17280 samples) eight frames pass without one: at frame 18, 31752 samples are due, so
// 14472 samples of silence are owed, 25 silent frames when rounded.
TEST_F(KeepTimingTest, MpegStreamGapsBecomeSilentFramesAroundByteExactFrames) {
    const std::vector<Bytes> frames = splitMp3Frames(encodeMp3(melody({60, 62, 64, 65, 67}, 0.4, 22050), 22050, 1, 32));
    ASSERT_GE(frames.size(), 60u);
    const auto block = [&](std::size_t first) {
        Bytes data;
        for (std::size_t i = first; i < first + 3; ++i)
            appendBytes(data, frames[i]);
        return data;
    };
    std::vector<Bytes> blocks;
    for (std::size_t i = 0; i < 10; ++i)
        blocks.push_back(block(3 * i));
    blocks.resize(18);
    for (std::size_t i = 10; i < 20; ++i)
        blocks.push_back(block(3 * i));
    std::vector<Bytes> mp3Blocks;
    for (const Bytes& data : blocks) {
        if (data.empty()) {
            mp3Blocks.push_back({});
            continue;
        }
        Bytes body = {0x40, 0x06, 0, 0}; // 1728 samples, seek 0
        appendBytes(body, data);
        mp3Blocks.push_back(body);
    }
    const SoundElement sound =
        convert(streamMovie(soundFormatByte(SoundFormat::Mp3, 2, true, false), 1764, mp3Blocks, false), true, true);
    const Bytes written = readFile(sound.path);

    Bytes before, after;
    for (std::size_t i = 0; i < 30; ++i)
        appendBytes(before, frames[i]);
    for (std::size_t i = 30; i < 60; ++i)
        appendBytes(after, frames[i]);
    ASSERT_GT(written.size(), before.size() + after.size());
    EXPECT_TRUE(std::equal(before.begin(), before.end(), written.begin())) << "the frames before the gap as stored";
    EXPECT_TRUE(std::equal(after.rbegin(), after.rend(), written.rbegin())) << "the frames after it as stored";
    const std::vector<Bytes> silent = splitMp3Frames(Bytes(written.begin() + static_cast<std::ptrdiff_t>(before.size()),
                                                           written.end() - static_cast<std::ptrdiff_t>(after.size())));
    ASSERT_EQ(silent.size(), 25u);
    for (const Bytes& frame : silent) {
        const auto header = parseMp3FrameHeader(frame.data(), frame.size());
        ASSERT_TRUE(header);
        EXPECT_EQ(header->sampleRate, 22050u);
        EXPECT_EQ(header->bitrate, 32000u);
    }
    EXPECT_EQ(sound.sampleCount, (60u + 25u) * 576u);
}

} // namespace
} // namespace tovarel
