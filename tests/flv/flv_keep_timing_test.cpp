// Keeping the timing of FLV tracks: where a tag starts later than the sound before it ends, the
// file gets silence there, in every format the track is decoded from, and silent frames between
// byte-exact frames in MP3.
#include "audio/audio_library.h"
#include "core/mp3_frame_header.h"
#include "platform/file_system.h"
#include "tests/support/flv_audio_tags.h"
#include "tests/support/flv_builder.h"
#include "tests/support/mp3_frames.h"
#include "tests/support/source_runs.h"
#include "tests/support/swf_sound_tags.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

namespace tovarel {
namespace {

using namespace testing;

constexpr std::uint32_t kGapMs = 500;

class FlvKeepTimingTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(startAudioLibrary(), AudioLibraryStart::Ready); }

    // Converts `tags` (timestamps as given) to WAV and returns the samples of the file.
    Bytes convert(const std::vector<FlvAudioTag>& tags, bool keepTiming, const std::string& name, JobResult& clip) {
        FlvBuilder flv;
        for (const FlvAudioTag& audio : tags)
            flv.audio(audio.formatByte, audio.payload, audio.milliseconds);
        const std::string path = folder.file(name + ".flv");
        EXPECT_TRUE(writeFile(path, flv.bytes()));
        RunSettings settings;
        settings.output.format = OutputFormat::Wav;
        settings.keepTiming = keepTiming;
        clip = convertFile(path, settings, progress);
        EXPECT_TRUE(clip.succeeded()) << clip.failure.text;
        const Bytes wav = readFile(trackOf(clip).element.path);
        return wav.size() > 44 ? Bytes(wav.begin() + 44, wav.end()) : Bytes{};
    }

    TempFolder folder;
    NullProgress progress;
};

// Each clip's second half is stamped half a second later. The file is the clip's decoding without
// the gap, with silence where the gap is: half a second, give or take the rounding of the
// timestamps to whole milliseconds. (The decoding equals FFmpeg's but for Nellymoser, whose
// decoder is our own.)
TEST_F(FlvKeepTimingTest, EveryDecodedFormatGetsSilenceInItsGap) {
    const struct {
        const char* clip;
        std::uint32_t rate;
        std::size_t frameBytes;
    } clips[] = {
        {"codecs/adpcm-chirp-mono-22050", 22050, 2},
        {"codecs/nelly-tone-8000", 8000, 2},
        {"codecs/g711-alaw-chirp-8000", 8000, 2},
        {"codecs/speex-pairs-16000", 16000, 2},
        {"flv/aac-stereo-44100", 44100, 4}, // decoded from its packets, the silence put in between
    };
    for (const auto& [name, rate, frameBytes] : clips) {
        SCOPED_TRACE(name);
        std::vector<FlvAudioTag> tags = flvAudioTags(readFile(testDataPath(std::string(name) + ".flv")));
        ASSERT_GE(tags.size(), 4u);
        const std::size_t split = tags.size() / 2;
        // Where the gap falls: the samples of the first half alone.
        JobResult firstHalf;
        const std::size_t before =
            convert(std::vector<FlvAudioTag>(tags.begin(), tags.begin() + static_cast<std::ptrdiff_t>(split)), false, "half", firstHalf).size();
        platform::removeFile(trackOf(firstHalf).element.path);

        JobResult joined;
        const Bytes reference = convert(tags, false, "joined", joined);
        platform::removeFile(trackOf(joined).element.path);
        if (std::string(name).starts_with("codecs/") && std::string(name) != "codecs/nelly-tone-8000") {
            EXPECT_EQ(reference, readFile(testDataPath(std::string(name) + ".s16le")));
        }
        JobResult plain;
        EXPECT_EQ(convert(tags, true, "plain", plain), reference) << "no gap, no silence";
        platform::removeFile(trackOf(plain).element.path);

        for (std::size_t i = split; i < tags.size(); ++i)
            tags[i].milliseconds += kGapMs;
        JobResult timed;
        const Bytes written = convert(tags, true, "timed", timed);
        ASSERT_GT(written.size(), reference.size());
        const std::size_t silence = written.size() - reference.size();
        EXPECT_EQ(silence % frameBytes, 0u);
        EXPECT_NEAR(double(silence / frameBytes), rate * kGapMs / 1000.0, rate / 1000.0 + 1);
        EXPECT_TRUE(std::equal(reference.begin(), reference.begin() + static_cast<std::ptrdiff_t>(before), written.begin()));
        EXPECT_TRUE(std::all_of(written.begin() + static_cast<std::ptrdiff_t>(before),
                                written.begin() + static_cast<std::ptrdiff_t>(before + silence), [](std::uint8_t b) { return b == 0; }));
        EXPECT_TRUE(std::equal(reference.begin() + static_cast<std::ptrdiff_t>(before), reference.end(),
                               written.begin() + static_cast<std::ptrdiff_t>(before + silence)));
        EXPECT_EQ(trackOf(timed).element.sampleCount, written.size() / frameBytes);
        platform::removeFile(trackOf(timed).element.path);

        JobResult byDefault;
        EXPECT_EQ(convert(tags, false, "default", byDefault), reference) << "by default the tags are joined";
    }
}

TEST_F(FlvKeepTimingTest, MpegGapsBecomeSilentFramesAroundByteExactFrames) {
    const std::vector<Bytes> frames = splitMp3Frames(encodeMp3(melody({62, 66, 69, 74}, 0.3, 22050), 22050, 1, 32));
    ASSERT_GE(frames.size(), 40u);
    // A frame a tag, 576 samples (26.12 ms) each; after tag 20 the clip is silent for a second.
    FlvBuilder flv;
    Bytes expectedBefore, expectedAfter;
    for (std::size_t i = 0; i < 40; ++i) {
        const std::uint32_t ms = static_cast<std::uint32_t>(i * 576 * 1000 / 22050) + (i >= 20 ? 1000 : 0);
        flv.audio(soundFormatByte(SoundFormat::Mp3, 2, true, false), frames[i], ms);
        appendBytes(i < 20 ? expectedBefore : expectedAfter, frames[i]);
    }
    ASSERT_TRUE(writeFile(folder.file("talk.flv"), flv.bytes()));
    RunSettings settings;
    settings.keepTiming = true;
    const JobResult clip = convertFile(folder.file("talk.flv"), settings, progress);
    ASSERT_TRUE(clip.succeeded()) << clip.failure.text;
    const Bytes written = readFile(trackOf(clip).element.path);
    ASSERT_GT(written.size(), expectedBefore.size() + expectedAfter.size());
    EXPECT_TRUE(std::equal(expectedBefore.begin(), expectedBefore.end(), written.begin()));
    EXPECT_TRUE(std::equal(expectedAfter.rbegin(), expectedAfter.rend(), written.rbegin()));
    const std::vector<Bytes> silent = splitMp3Frames(Bytes(written.begin() + static_cast<std::ptrdiff_t>(expectedBefore.size()),
                                                           written.end() - static_cast<std::ptrdiff_t>(expectedAfter.size())));
    EXPECT_EQ(silent.size(), 38u) << "a second is 38.28 frames of 576 samples at 22050 Hz";
    EXPECT_EQ(trackOf(clip).element.sampleCount, (40u + silent.size()) * 576u);
}

} // namespace
} // namespace tovarel
