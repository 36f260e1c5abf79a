// The decoding source over FFmpeg: properties, exact lengths, channel splitting, 8-bit data,
// layout changes, failing reads.
#include "audio/audio_library.h"
#include "core/mp3_frame_header.h"
#include "platform/read_failure_seam.h"
#include "tests/support/audio_files.h"
#include "tests/support/mp3_frames.h"
#include "tests/support/swf_builder.h"
#include "tests/support/test_files.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

namespace tovarel {
namespace {

using testing::Samples;

// Reads everything, interleaving the (at most two) output channels again.
Samples readAll(AudioSource& source, std::vector<int>* counts = nullptr) {
    Samples out;
    std::int16_t left[kAudioBlockFrames], right[kAudioBlockFrames];
    for (;;) {
        const int count = source.read(left, right);
        if (count <= 0)
            break;
        if (counts)
            counts->push_back(count);
        for (int i = 0; i < count; ++i) {
            out.push_back(left[i]);
            if (source.getOutputChannels() == 2)
                out.push_back(right[i]);
        }
    }
    return out;
}

// The FFmpeg-backed source, reached through the module as the engine reaches it.
class FfmpegAudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(startAudioLibrary(), AudioLibraryStart::Ready); }
    void TearDown() override { stopAudioLibrary(); }
    testing::TempFolder folder;
};

// Each file decodes to what FFmpeg's own command line decodes, and the length known at open is
// exact: WAV from the data size, MP3 and ADTS from their frame headers, less the encoder delay
// and padding an MP3's LAME tag asks to drop.
TEST_F(FfmpegAudioSourceTest, LengthIsExactAndSamplesMatchFfmpeg) {
    const Samples tune = testing::melody({60, 64, 67}, 0.3, 16000);
    const std::string wav = folder.file("tune.wav"), mp3 = folder.file("tune.mp3");
    testing::writeWav16(wav, tune, 1, 16000);
    const auto mp3Bytes = testing::encodeMp3(tune, 16000, 1, 32);
    ASSERT_TRUE(testing::writeFile(mp3, mp3Bytes));
    const std::size_t mp3Frames = testing::splitMp3Frames(mp3Bytes).size() * 576;

    const struct {
        std::string path;
        int rate, channels, outputChannels;
        std::size_t frames;
        Samples reference; // empty: only the length is known
    } cases[] = {
        {wav, 16000, 1, 1, tune.size(), tune},
        {mp3, 16000, 1, 1, mp3Frames, {}},
        {testing::testDataPath("audio/lame-tagged-44100.mp3"), 44100, 1, 1, 57330,
         testing::samplesFromBytes(testing::readFile(testing::testDataPath("audio/lame-tagged-44100.s16le")))},
        {testing::testDataPath("audio/aac-stereo-22050.aac"), 22050, 2, 2, 0,
         testing::samplesFromBytes(testing::readFile(testing::testDataPath("audio/aac-stereo-22050.s16le")))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto opened = createAudioSource();
        AudioSource& source = *opened;
        ASSERT_EQ(source.open(c.path, 0), 1);
        EXPECT_EQ(source.getSampleRate(), c.rate);
        EXPECT_EQ(source.getSourceChannels(), c.channels);
        EXPECT_EQ(source.getOutputChannels(), c.outputChannels);
        EXPECT_EQ(source.getBitsPerSample(), 16);
        const std::size_t frames = c.frames ? c.frames : c.reference.size() / static_cast<std::size_t>(c.channels);
        EXPECT_EQ(source.getLength(), frames * static_cast<std::size_t>(c.channels) * 2);
        EXPECT_EQ(source.getDuration(), static_cast<std::int32_t>(frames / static_cast<std::size_t>(c.rate)));
        EXPECT_EQ(source.getPosition(), 0u);

        std::vector<int> counts;
        const Samples decoded = readAll(source, &counts);
        EXPECT_EQ(decoded.size(), frames * static_cast<std::size_t>(c.outputChannels));
        EXPECT_EQ(source.getPosition(), source.getLength());
        EXPECT_FALSE(source.failed());
        for (std::size_t i = 0; i + 1 < counts.size(); ++i)
            EXPECT_EQ(counts[i], kAudioBlockFrames) << "full blocks until the last";
        if (!c.reference.empty()) {
            EXPECT_TRUE(decoded == c.reference);
        }
    }
}

// 5.1 AAC: the first two of the six decoded channels become left and right.
TEST_F(FfmpegAudioSourceTest, SurroundReadsAsStereoFromItsFirstTwoChannels) {
    const Samples six = testing::samplesFromBytes(testing::readFile(testing::testDataPath("audio/aac-5.1-22050.s16le")));
    const auto opened = createAudioSource();
    AudioSource& source = *opened;
    ASSERT_EQ(source.open(testing::testDataPath("audio/aac-5.1-22050.aac"), 0), 1);
    EXPECT_EQ(source.getSourceChannels(), 6);
    EXPECT_EQ(source.getOutputChannels(), 2);
    EXPECT_EQ(source.getLength(), six.size() * 2);
    Samples expected;
    for (std::size_t i = 0; i + 5 < six.size(); i += 6) {
        expected.push_back(six[i]);
        expected.push_back(six[i + 1]);
    }
    EXPECT_TRUE(readAll(source) == expected);
}

// An MP3 whose channel mode changes between frames (sounds joined from a mono and a stereo
// recording) decodes whole, in the layout of its first frame: the frames of the other layout are
// converted, mixed down or spread over both channels, never dropped.
TEST_F(FfmpegAudioSourceTest, FramesOfAnotherLayoutAreConvertedNotDropped) {
    const testing::Bytes mono = testing::encodeMp3(testing::tone(440, 1.0, 22050), 22050, 1, 32);
    const testing::Bytes stereo = testing::encodeMp3(
        testing::interleave(testing::tone(300, 1.0, 22050), testing::tone(300, 1.0, 22050)), 22050, 2, 64);
    const std::size_t monoFrames = testing::splitMp3Frames(mono).size() * 576;
    const std::size_t stereoFrames = testing::splitMp3Frames(stereo).size() * 576;
    const struct {
        const char* name;
        testing::Bytes first, second;
        int channels;
        std::size_t firstFrames;
    } cases[] = {
        {"mono-then-stereo.mp3", mono, stereo, 1, monoFrames},
        {"stereo-then-mono.mp3", stereo, mono, 2, stereoFrames},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::Bytes joined = c.first;
        joined.insert(joined.end(), c.second.begin(), c.second.end());
        const std::string path = folder.file(c.name);
        ASSERT_TRUE(testing::writeFile(path, joined));
        const auto opened = createAudioSource();
        AudioSource& source = *opened;
        ASSERT_EQ(source.open(path, 0), 1);
        EXPECT_EQ(source.getSourceChannels(), c.channels);
        const std::size_t channels = static_cast<std::size_t>(c.channels);
        const std::size_t frames = monoFrames + stereoFrames;
        EXPECT_EQ(source.getLength(), frames * channels * 2);
        const Samples decoded = readAll(source);
        EXPECT_FALSE(source.failed());
        ASSERT_EQ(decoded.size(), frames * channels) << "every frame of both parts";
        EXPECT_EQ(source.getPosition(), source.getLength());
        // The converted part holds its tone (amplitude 0.5), not silence; past the four frames at
        // the joint, which the decoder's overlap blurs.
        const auto converted = decoded.begin() + static_cast<long>((c.firstFrames + 4 * 576) * channels);
        const auto loudest = *std::max_element(converted, decoded.end(), [](std::int16_t a, std::int16_t b) {
            return std::abs(a) < std::abs(b);
        });
        EXPECT_GT(std::abs(loudest), 8000);
    }
}

std::size_t adtsFrameLength(const std::uint8_t* frame, std::size_t) {
    return static_cast<std::size_t>((frame[3] & 3) << 11 | frame[4] << 3 | frame[5] >> 5);
}

std::size_t mp3FrameLength(const std::uint8_t* frame, std::size_t size) {
    return parseMp3FrameHeader(frame, size)->frameLength;
}

// The file with the bytes after the header of its frame `index` overwritten: a packet the decoder
// rejects. Frames are walked from `start` on, `frameLength` giving each one's length.
testing::Bytes damageFrame(testing::Bytes file, std::size_t start, std::size_t headerSize, int index,
                           std::size_t (*frameLength)(const std::uint8_t*, std::size_t)) {
    std::size_t offset = start;
    for (int i = 0; i < index; ++i)
        offset += frameLength(file.data() + offset, file.size() - offset);
    const std::size_t length = frameLength(file.data() + offset, file.size() - offset);
    std::fill_n(file.begin() + static_cast<long>(offset + headerSize), length - headerSize, std::uint8_t{0x55});
    return file;
}

// A packet the decoder rejects as damaged, in the middle of the file, is skipped as players skip
// it: the stream goes on to the end of the file, short by that packet alone, and has not failed.
TEST_F(FfmpegAudioSourceTest, ADamagedPacketIsSkippedNotTheEnd) {
    const struct {
        const char* file;
        const char* reference; // what FFmpeg decodes from the intact file
        const char* damaged;
        std::size_t start;     // the first frame, past the file's ID3 tag
        std::size_t headerSize;
        std::size_t (*frameLength)(const std::uint8_t*, std::size_t);
        std::size_t frameSamples; // interleaved samples of one frame
    } cases[] = {
        {"audio/aac-stereo-22050.aac", "audio/aac-stereo-22050.s16le", "damaged.aac", 0, 7, adtsFrameLength, 2 * 1024},
        {"audio/lame-tagged-44100.mp3", "audio/lame-tagged-44100.s16le", "damaged.mp3", 45, 4, mp3FrameLength, 1152},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = folder.file(c.damaged);
        const testing::Bytes intact = testing::readFile(testing::testDataPath(c.file));
        ASSERT_TRUE(testing::writeFile(path, damageFrame(intact, c.start, c.headerSize, 12, c.frameLength)));
        const Samples reference = testing::samplesFromBytes(testing::readFile(testing::testDataPath(c.reference)));
        const auto opened = createAudioSource();
        AudioSource& source = *opened;
        ASSERT_EQ(source.open(path, 0), 1);
        const Samples decoded = readAll(source);
        EXPECT_FALSE(source.failed());
        EXPECT_EQ(decoded.size(), reference.size() - c.frameSamples);
        const auto before = static_cast<long>(8 * c.frameSamples);
        EXPECT_TRUE(std::equal(decoded.begin(), decoded.begin() + before, reference.begin()))
            << "the frames before the damage as they were";
    }
}

// Lets file reads succeed again however a test ends.
struct ReadFailureReset {
    ~ReadFailureReset() { platform::stopFailingReads(); }
};

// A read of the file that fails is no end of the sound: the source delivers what it had decoded,
// then nothing, and says that it failed. At open the failure fails the open. A clean file
// afterwards reads whole again.
TEST_F(FfmpegAudioSourceTest, AFailedReadFailsTheStreamInsteadOfEndingIt) {
    const std::string wav = folder.file("long.wav"), mp3 = folder.file("long.mp3");
    testing::writeWav16(wav, testing::interleave(testing::chime(440, 3.0, 44100), testing::tone(300, 3.0, 44100)), 2,
                        44100);
    const Samples tune = testing::melody({60, 64, 67, 72}, 5.0, 44100);
    ASSERT_TRUE(testing::writeFile(mp3, testing::encodeMp3(tune, 44100, 1, 128)));
    const std::uint64_t wavBytes = testing::readFile(wav).size(), mp3Bytes = testing::readFile(mp3).size();
    ASSERT_GT(mp3Bytes, 300'000u) << "both files are much larger than what FFmpeg reads ahead";

    const ReadFailureReset reset;
    const struct {
        std::string path;
        bool atOpen;             // the disk fails from the start, else once the source is open
        std::uint64_t allowance; // bytes read before every read fails
    } cases[] = {
        {wav, true, wavBytes / 2},  {mp3, true, mp3Bytes / 2},  {wav, false, 0},
        {mp3, false, 0},            {wav, false, wavBytes / 2}, {mp3, false, mp3Bytes / 4},
        {wav, false, wavBytes * 2}, {mp3, false, mp3Bytes * 2}, // enough for the whole file
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + (c.atOpen ? " from the start, " : " after open, ") + std::to_string(c.allowance));
        const auto opened = createAudioSource();
        AudioSource& source = *opened;
        if (c.atOpen) {
            platform::failReadsAfter(c.allowance);
            EXPECT_EQ(source.open(c.path, 0), 0);
            EXPECT_TRUE(source.failed());
            platform::stopFailingReads();
        }
        ASSERT_EQ(source.open(c.path, 0), 1);
        EXPECT_FALSE(source.failed()) << "open starts afresh";
        const std::uint64_t frames = source.getLength() / (static_cast<std::uint64_t>(source.getSourceChannels()) * 2);
        const bool fails = !c.atOpen && c.allowance < testing::readFile(c.path).size();
        if (!c.atOpen)
            platform::failReadsAfter(c.allowance);
        const Samples decoded = readAll(source);
        platform::stopFailingReads();
        const std::uint64_t decodedFrames = decoded.size() / static_cast<std::size_t>(source.getOutputChannels());
        EXPECT_EQ(source.failed(), fails);
        if (!fails) {
            EXPECT_EQ(decodedFrames, frames);
            continue;
        }
        EXPECT_LT(decodedFrames, frames);
        if (c.allowance > 0) {
            EXPECT_GT(decodedFrames, 0u) << "what was read before the failure is delivered";
        }
        std::int16_t left[kAudioBlockFrames], right[kAudioBlockFrames];
        EXPECT_EQ(source.read(left, right), 0) << "nothing more once failed";
        EXPECT_TRUE(source.failed());
    }
}

TEST_F(FfmpegAudioSourceTest, EightBitWavDeliversBytesIntoLeftOnly) {
    std::vector<std::uint8_t> bytes(3000);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7);
    const std::string path = folder.file("eight.wav");
    testing::writeWav8(path, bytes, 1, 11025);
    const auto opened = createAudioSource();
    AudioSource& source = *opened;
    ASSERT_EQ(source.open(path, 0), 1);
    EXPECT_EQ(source.getBitsPerSample(), 8);
    EXPECT_EQ(source.getLength(), 3000u);
    std::uint8_t left[kAudioBlockFrames];
    std::uint8_t right[kAudioBlockFrames];
    std::fill(std::begin(right), std::end(right), 0xEE);
    std::vector<std::uint8_t> read;
    for (int count; (count = source.read(left, right)) > 0;)
        read.insert(read.end(), left, left + count);
    EXPECT_EQ(read, bytes);
    EXPECT_TRUE(std::all_of(std::begin(right), std::end(right), [](std::uint8_t b) { return b == 0xEE; }));
}

TEST_F(FfmpegAudioSourceTest, OpeningAnotherFileReplacesTheFirst) {
    const std::string a = folder.file("a.wav"), b = folder.file("b.wav");
    testing::writeWav16(a, testing::tone(440, 0.2, 8000), 1, 8000);
    testing::writeWav16(b, testing::interleave(testing::tone(300, 0.1, 22050), testing::tone(600, 0.1, 22050)), 2, 22050);
    const auto opened = createAudioSource();
    AudioSource& source = *opened;
    ASSERT_EQ(source.open(a, 0), 1);
    std::int16_t left[kAudioBlockFrames], right[kAudioBlockFrames];
    ASSERT_GT(source.read(left, right), 0);
    ASSERT_EQ(source.open(b, 0), 1);
    EXPECT_EQ(source.getSampleRate(), 22050);
    EXPECT_EQ(source.getPosition(), 0u);
    EXPECT_EQ(readAll(source).size(), 2205u * 2);
    source.close();
    EXPECT_EQ(source.read(left, right), 0);
    EXPECT_EQ(source.getSampleRate(), 22050) << "properties stay readable after close";
}

TEST_F(FfmpegAudioSourceTest, FilesWithoutDecodableAudioFailAndResetTheProperties) {
    const std::string text = folder.file("notes.mp3"), empty = folder.file("empty.wav");
    ASSERT_TRUE(testing::writeFile(text, {'n', 'o', 't', ' ', 'a', 'u', 'd', 'i', 'o'}));
    testing::writeWav16(empty, {}, 1, 8000);
    const auto opened = createAudioSource();
    AudioSource& source = *opened;
    ASSERT_EQ(source.open(testing::testDataPath("audio/aac-stereo-22050.aac"), 0), 1);
    for (const std::string& path : {folder.file("missing.wav"), text, empty}) {
        EXPECT_EQ(source.open(path, 0), 0) << path;
        EXPECT_EQ(source.getLength(), 0u) << path;
        EXPECT_EQ(source.getSampleRate(), 0) << path;
        std::int16_t left[kAudioBlockFrames], right[kAudioBlockFrames];
        EXPECT_EQ(source.read(left, right), 0) << path;
    }
}

TEST_F(FfmpegAudioSourceTest, BitrateFromFileSizeAndDuration) {
    EXPECT_EQ(audioBitrateKbps(160000, 10.0, 2, 16, 44100), 128);
    EXPECT_EQ(audioBitrateKbps(160700, 10.0, 2, 16, 44100), 129) << "rounded to the nearest";
    EXPECT_EQ(audioBitrateKbps(0, 10.0, 2, 16, 44100), 1411) << "unknown size: the uncompressed rate";
    EXPECT_EQ(audioBitrateKbps(1000, 0.0, 1, 8, 8000), 64);

    const std::string path = folder.file("cbr.mp3");
    ASSERT_TRUE(testing::writeFile(path, testing::encodeMp3(testing::tone(1000, 10.0, 44100), 44100, 1, 128)));
    const auto opened = createAudioSource();
    AudioSource& source = *opened;
    ASSERT_EQ(source.open(path, 0), 1);
    EXPECT_NEAR(source.getBitrate(), 128, 1);
}

TEST(AudioLibraryTest, StartsAndStopsInAnyOrder) {
    stopAudioLibrary(); // before any start: harmless
    EXPECT_EQ(startAudioLibrary(), AudioLibraryStart::Ready);
    EXPECT_TRUE(aacDecoderAvailable());
    stopAudioLibrary();
    stopAudioLibrary();
    EXPECT_EQ(kAudioLibraryFailureText, "Failed to initialize the software (0x0002020).");
}

} // namespace
} // namespace tovarel
