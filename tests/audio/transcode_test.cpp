// The transcoding pipeline: parameters by source rate, progress, cancellation, failures.
#include "audio/audio_library.h"
#include "audio/transcode.h"
#include "core/mp3_frame_header.h"
#include "platform/file_system.h"
#include "platform/read_failure_seam.h"
#include "platform/write_failure_seam.h"
#include "tests/support/audio_files.h"
#include "tests/support/mp3_frames.h"
#include "tests/support/recording_progress.h"
#include "tests/support/swf_builder.h"
#include "tests/support/test_files.h"

#include <cerrno>
#include <cmath>
#include <gtest/gtest.h>

namespace tovarel {
namespace {

using testing::RecordingProgress;

TEST(TranscodeTest, Mp3SettingsBySourceRate) {
    // The table fixes three tiers: up to 11025 Hz maps to 11025, up to 22050 to 22050, and
    // anything higher to 44100. The pairs 11025/11026 and 22050/22051 pin each edge. Mono uses
    // mode 3 and stereo uses 1, and stereo gets the higher bitrate, as in 24 against 48 at 11025.
    const struct {
        int rate, channels;
        Mp3Settings settings;
    } cases[] = {
        {5512, 1, {11025, 24, 3}},   {8000, 2, {11025, 48, 1}},   {11025, 1, {11025, 24, 3}},
        {11025, 2, {11025, 48, 1}},  {11026, 1, {22050, 48, 3}},  {16000, 1, {22050, 48, 3}},
        {22050, 2, {22050, 64, 1}},  {22051, 1, {44100, 96, 3}},  {22051, 2, {44100, 128, 1}},
        {44100, 2, {44100, 128, 1}}, {48000, 1, {44100, 96, 3}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mp3SettingsFor(c.rate, c.channels), c.settings) << c.rate << "/" << c.channels;
}

class PipelineTest : public ::testing::Test {
protected:
    // Every pipeline test needs the audio library; an assertion here stops the test before it runs
    // if the start is not Ready.
    void SetUp() override { ASSERT_EQ(startAudioLibrary(), AudioLibraryStart::Ready); }
    // Writes a 16-bit WAV of `seconds` at `rate` into the test's folder and returns its path. Mono
    // holds a 440 Hz chime; stereo interleaves that chime with a 300 Hz tone on the second
    // channel.
    std::string wav(const std::string& name, int rate, int channels, double seconds = 1.0) {
        const testing::Samples left = testing::chime(440, seconds, static_cast<std::uint32_t>(rate));
        const std::string path = folder.file(name);
        testing::writeWav16(path, channels == 2 ? testing::interleave(left, testing::tone(300, seconds, static_cast<std::uint32_t>(rate))) : left,
                            channels, static_cast<std::uint32_t>(rate));
        return path;
    }
    testing::TempFolder folder;
};

TEST_F(PipelineTest, Mp3OutputFollowsTheSourceRate) {
    const struct {
        int rate, channels;
        std::uint32_t mp3Rate, bitrate;
        int modeBits; // MPEG channel mode: 1 joint stereo, 3 mono
    } cases[] = {
        {8000, 2, 11025, 48000, 1},
        {16000, 1, 22050, 48000, 3},
        {44100, 2, 44100, 128000, 1},
    };
    // Source and target names carry the rate, so all cases share one folder without clashing.
    for (const auto& c : cases) {
        const std::string source = wav("s" + std::to_string(c.rate) + ".wav", c.rate, c.channels);
        const std::string target = folder.file("t" + std::to_string(c.rate) + ".mp3");
        RecordingProgress progress;
        int outRate = 0;
        // `outRate` receives the rate the MP3 was encoded at, which is compared with the table's.
        ASSERT_TRUE(convertToMp3(source, target, &outRate, progress)) << c.rate;
        EXPECT_EQ(outRate, static_cast<int>(c.mp3Rate));
        const testing::Bytes mp3 = testing::readFile(target);
        const auto header = parseMp3FrameHeader(mp3.data(), mp3.size());
        ASSERT_TRUE(header);
        EXPECT_EQ(header->sampleRate, c.mp3Rate);
        EXPECT_EQ(header->bitrate, c.bitrate);
        // Shifting byte 3 right by 6 keeps its top two bits, where a frame header at the start of
        // the file holds the channel mode.
        EXPECT_EQ(mp3[3] >> 6, c.modeBits);
        EXPECT_EQ(progress.captions, std::vector<std::string>{"Converting to MP3..."});
        // The last position reported must equal the first total announced, so progress ends
        // exactly at full.
        EXPECT_EQ(progress.positions.back(), progress.totals.front());
        EXPECT_TRUE(std::is_sorted(progress.positions.begin(), progress.positions.end()));
        // Positions never go backwards, and the conversion pumps at least once for each position
        // it reports.
        EXPECT_GE(progress.pumps, static_cast<int>(progress.positions.size()));
    }
}

TEST_F(PipelineTest, SurroundAndEightBitSourcesConvert) {
    int outRate = 0;
    RecordingProgress progress;
    const std::string fromSurround = folder.file("surround.mp3");
    // The 5.1 AAC source is mixed down: the resulting MP3 must declare 2 channels.
    ASSERT_TRUE(convertToMp3(testing::testDataPath("audio/aac-5.1-22050.aac"), fromSurround, &outRate, progress));
    const testing::Bytes mp3 = testing::readFile(fromSurround);
    EXPECT_EQ(parseMp3FrameHeader(mp3.data(), mp3.size())->channels, 2);

    // 8-bit: widened to 16 bits, (x - 128) x 256, for MP3 and for WAV.
    std::vector<std::uint8_t> bytes(5000);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(128 + 100 * std::sin(i * 0.05));
    const std::string eight = folder.file("eight.wav");
    testing::writeWav8(eight, bytes, 1, 8000);
    ASSERT_TRUE(convertToMp3(eight, folder.file("eight.mp3"), &outRate, progress));
    // 8000 Hz falls in the lowest tier, so the MP3 comes out at 11025, as in the settings table.
    EXPECT_EQ(outRate, 11025);
    ASSERT_TRUE(convertToWav(eight, folder.file("eight16.wav"), progress));
    const testing::Bytes wide = testing::readFile(folder.file("eight16.wav"));
    // The 44-byte header plus two bytes for each 8-bit input sample: 5000 samples give 10044
    // bytes.
    ASSERT_EQ(wide.size(), 44 + bytes.size() * 2);
    EXPECT_EQ(wide[34], 16) << "declared 16-bit";
    // Worked: a byte of 228 must read back as (228 − 128) × 256 = 25600, and a byte of 28 as
    // −25600.
    const testing::Samples samples = testing::samplesFromBytes(testing::Bytes(wide.begin() + 44, wide.end()));
    for (std::size_t i = 0; i < bytes.size(); ++i)
        ASSERT_EQ(samples[i], (bytes[i] - 128) * 256) << i;
}

TEST_F(PipelineTest, Mp3ToWavKeepsEverySample) {
    const testing::Samples tune = testing::melody({67, 71, 74}, 0.2, 22050);
    const std::string mp3 = folder.file("tune.mp3");
    ASSERT_TRUE(testing::writeFile(mp3, testing::encodeMp3(tune, 22050, 1, 48)));
    RecordingProgress progress;
    ASSERT_TRUE(convertToWav(mp3, folder.file("tune.wav"), progress));
    EXPECT_EQ(progress.captions, std::vector<std::string>{"Converting to WAV..."});
    // A fresh decoder's length for the same MP3 is the number of data bytes the WAV must hold
    // after its 44-byte header, so no decoded sample is dropped or added.
    const auto source = createAudioSource();
    ASSERT_EQ(source->open(mp3, 0), 1);
    EXPECT_EQ(testing::readFile(folder.file("tune.wav")).size(), 44 + source->getLength());
}

TEST_F(PipelineTest, CancellingLeavesNoTarget) {
    const std::string source = wav("long.wav", 44100, 2, 3.0);
    // For 0, both progresses are cancelled before the call; the other values go to
    // RecordingProgress's constructor. The same target names serve each round, so each round also
    // shows that nothing was left behind.
    for (const long cancelAt : {0L, 1L, 5L}) {
        SCOPED_TRACE(cancelAt);
        RecordingProgress mp3Progress(cancelAt), wavProgress(cancelAt);
        if (cancelAt == 0) {
            mp3Progress.cancel();
            wavProgress.cancel();
        }
        // `nullptr` means the output rate is not asked for.
        EXPECT_FALSE(convertToMp3(source, folder.file("c.mp3"), nullptr, mp3Progress));
        EXPECT_FALSE(convertToWav(source, folder.file("c-out.wav"), wavProgress));
        EXPECT_FALSE(platform::fileExists(folder.file("c.mp3")));
        EXPECT_FALSE(platform::fileExists(folder.file("c-out.wav")));
    }
}

// A full disk fails the conversion and removes what was written; it never passes for success.
TEST_F(PipelineTest, WriteFailuresFailTheConversionAndRemoveTheTarget) {
    const std::string source = wav("src.wav", 22050, 1, 2.0); // 12000 bytes of MP3, 88244 of WAV
    // `room` is the number of bytes written before writes fail; each value lies below both
    // outputs' sizes, so both conversions must fail.
    for (const std::uint64_t room : {0ull, 100ull, 5000ull, 11000ull}) {
        SCOPED_TRACE(room);
        testing::NullProgressForTests progress;
        platform::failWritesAfter(room);
        const bool mp3 = convertToMp3(source, folder.file("full.mp3"), nullptr, progress);
        const bool wavOk = convertToWav(source, folder.file("full.wav"), progress);
        // The write seam is global, so it is switched off before the checks, keeping later writes
        // in this and other tests unaffected.
        platform::stopFailingWrites();
        EXPECT_FALSE(mp3);
        EXPECT_FALSE(wavOk);
        EXPECT_FALSE(platform::fileExists(folder.file("full.mp3")));
        EXPECT_FALSE(platform::fileExists(folder.file("full.wav")));
    }
}

// Makes every file read fail after `allowance` more bytes from the moment the conversion begins:
// its source is open (its length counted over the whole file) and nothing is decoded yet.
class FailReadsOnceConverting final : public Progress {
public:
    explicit FailReadsOnceConverting(std::uint64_t allowance) : allowance_(allowance) {}
    void showStatus(std::string_view) override {}
    void showPhaseReset() override {}
    void showPhase(std::uint64_t, std::string_view) override { platform::failReadsAfter(allowance_); }
    void showPosition(std::uint64_t) override {}
    // Never cancelling leaves the read failure as the only way the conversion can stop.
    bool cancelled() const override { return false; }
    void pump() override {}

private:
    std::uint64_t allowance_;
};

// A disk that fails while the source is read fails the conversion, whether it fails as the source
// opens or halfway through decoding: a cut sound never passes for the whole one, no target is
// left, and the source stays as it was. Once the disk works, the same file converts.
TEST_F(PipelineTest, ReadFailuresFailTheConversionAndKeepTheSource) {
    const std::string source = wav("long.wav", 44100, 2, 3.0);
    const testing::Bytes original = testing::readFile(source);
    // These calls return a TranscodeOutcome rather than a bool, so a read failure can be told
    // apart from the others.
    const auto convert = [&](bool toMp3, const std::string& target, Progress& progress) {
        return toMp3 ? transcodeToMp3(source, target, nullptr, progress) : transcodeToWav(source, target, progress);
    };
    const struct {
        bool atOpen;             // the disk fails from the start, else once the conversion begins
        std::uint64_t allowance; // bytes read before every read fails
    } failures[] = {{true, 0}, {true, original.size() / 2}, {false, 0}, {false, original.size() / 2}};
    for (const bool toMp3 : {true, false}) {
        const std::string target = folder.file(toMp3 ? "out.mp3" : "out.wav");
        for (const auto& f : failures) {
            SCOPED_TRACE(std::string(toMp3 ? "MP3" : "WAV") + (f.atOpen ? " from the start, " : " once converting, ") +
                         std::to_string(f.allowance));
            testing::NullProgressForTests quiet;
            FailReadsOnceConverting failing(f.allowance);
            if (f.atOpen)
                platform::failReadsAfter(f.allowance);
            // The failing progress serves only the once-converting cases; for failures from the
            // start, reads are armed before the call and the quiet progress leaves the seam as it
            // is.
            const TranscodeOutcome outcome = convert(toMp3, target, f.atOpen ? static_cast<Progress&>(quiet) : failing);
            // Reads are restored before the checks, since those checks read the source back.
            platform::stopFailingReads();
            EXPECT_EQ(outcome, TranscodeOutcome::ReadFailed);
            EXPECT_FALSE(platform::fileExists(target)) << "no partial output";
            EXPECT_TRUE(testing::readFile(source) == original) << "the source stays";
        }
        RecordingProgress progress;
        // After every failure, the same target name converts to Done, with progress reaching its
        // total.
        ASSERT_EQ(convert(toMp3, target, progress), TranscodeOutcome::Done);
        EXPECT_EQ(progress.positions.back(), progress.totals.front());
    }
    // Only the WAV is measured: `out.wav` comes from the last round, the one with `toMp3` false.
    const auto decoded = createAudioSource();
    ASSERT_EQ(decoded->open(source, 0), 1);
    EXPECT_EQ(testing::readFile(folder.file("out.wav")).size(), 44 + decoded->getLength())
        << "the clean file converts whole";
}

TEST_F(PipelineTest, UnreadableSourcesAndTakenTargets) {
    RecordingProgress progress;
    EXPECT_FALSE(convertToMp3(folder.file("missing.wav"), folder.file("m.mp3"), nullptr, progress));
    EXPECT_FALSE(platform::fileExists(folder.file("m.mp3")));
    // A missing source fails before any caption is shown.
    EXPECT_TRUE(progress.captions.empty()) << "no progress shown for a source that does not open";

    const std::string source = wav("ok.wav", 11025, 1, 0.2);
    const std::string taken = folder.file("taken.mp3");
    // A one-byte file already holds the target name.
    ASSERT_TRUE(testing::writeFile(taken, {7}));
    EXPECT_FALSE(convertToMp3(source, taken, nullptr, progress));
    EXPECT_FALSE(convertToWav(source, taken, progress));
    // Both conversions refuse the existing target, and its single byte is unchanged.
    EXPECT_EQ(testing::readFile(taken), testing::Bytes{7}) << "an existing file is never replaced";
}

// A name another program took first is passed over: the conversion goes to the next free name,
// whole (the same bytes as a conversion that found its name free), and the taken file keeps
// its bytes.
TEST_F(PipelineTest, ANameTakenFirstIsPassedOver) {
    const std::string source = wav("ok.wav", 11025, 1, 0.5);
    for (const bool toMp3 : {true, false}) {
        SCOPED_TRACE(toMp3);
        const std::string extension = toMp3 ? ".mp3" : ".wav";
        const std::string taken = folder.file("raced" + extension);
        const std::string free = folder.file("raced_1" + extension);
        ASSERT_TRUE(testing::writeFile(taken, {7}));
        // The name callback hands out the taken name first and then the free one; `names.at`
        // throws on a third request, so the conversion may ask for at most two names.
        std::vector<std::string> names = {taken, free};
        std::size_t asked = 0;
        TranscodeReport report;
        testing::NullProgressForTests progress;
        EXPECT_EQ(transcodeToFreeName(source, toMp3, [&] { return names.at(asked++); }, report, progress),
                  TranscodeOutcome::Done);
        // The report names where the output went: `raced_1`, since `raced` already existed.
        EXPECT_EQ(report.target, free);
        EXPECT_EQ(testing::readFile(taken), testing::Bytes{7});
        const std::string direct = folder.file("direct" + extension);
        ASSERT_TRUE(toMp3 ? convertToMp3(source, direct, nullptr, progress) : convertToWav(source, direct, progress));
        // Matching a direct conversion byte for byte shows that the refused first name consumed
        // none of the decoded sound.
        EXPECT_EQ(testing::readFile(free), testing::readFile(direct)) << "nothing lost to the first try";
    }
}

// A disk that refuses bytes is reported with the system's own reason, for the message to name.
TEST_F(PipelineTest, AFullDiskIsReportedWithItsReason) {
    const std::string source = wav("long.wav", 22050, 2, 2.0);
    for (const bool toMp3 : {true, false}) {
        SCOPED_TRACE(toMp3);
        const std::string target = folder.file(std::string("full") + (toMp3 ? ".mp3" : ".wav"));
        TranscodeReport report;
        testing::NullProgressForTests progress;
        // 4096 bytes fit before writes fail, enough to get past the first header and into the
        // samples for both formats.
        platform::failWritesAfter(4096);
        // The callback always gives the same free target, so the outcome comes from the write
        // failure, not from a name clash.
        const TranscodeOutcome outcome = transcodeToFreeName(source, toMp3, [&] { return target; }, report, progress);
        platform::stopFailingWrites();
        EXPECT_EQ(outcome, TranscodeOutcome::WriteFailed);
        // ENOSPC, the standard no-space-left code from `<cerrno>`, is the reason the seam's
        // failure must be reported with.
        EXPECT_EQ(report.systemError, ENOSPC);
        EXPECT_FALSE(platform::fileExists(target));
    }
}

} // namespace
} // namespace tovarel
