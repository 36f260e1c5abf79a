// The targets beyond MP3 and WAV, judged by FFmpeg's own programs: FLAC holds exactly the samples
// the WAV holds, and --to native keeps every codec as it is stored, in its standard container.
#include "audio/audio_library.h"
#include "tests/support/ffmpeg_tools.h"
#include "tests/support/source_runs.h"
#include "tests/support/stored_formats.h"
#include "tests/support/test_files.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace tovarel {
namespace {

using namespace testing;

// Each conversion of a source gets a folder of its own.
struct Conversion {
    JobResult result;
    const SoundElement& sound() const { return result.sounds.front().element; }
};

class OutputFormatsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(startAudioLibrary(), AudioLibraryStart::Ready); }

    // The source written under `name` in a folder of its own, converted with `settings`.
    Conversion convert(const StoredFormatSource& source, const std::string& name, const RunSettings& settings) {
        const std::string folder = root_.file(name + std::to_string(runs_++));
        std::error_code error;
        EXPECT_TRUE(std::filesystem::create_directory(folder, error)) << error.message();
        const std::string path = folder + (source.kind == SourceKind::Swf ? "/sound.swf" : "/sound.flv");
        EXPECT_TRUE(writeFile(path, source.bytes));
        NullProgress progress;
        Conversion conversion{convertFile(path, settings, progress)};
        EXPECT_TRUE(conversion.result.succeeded()) << conversion.result.failure.text;
        EXPECT_EQ(conversion.result.sounds.size(), 1u);
        return conversion;
    }
    Conversion convert(const StoredFormatSource& source, OutputFormat format) {
        RunSettings settings;
        settings.output.format = format;
        return convert(source, std::string(nameOf(format)), settings);
    }

private:
    TempFolder root_;
    int runs_ = 0;
};

TEST_F(OutputFormatsTest, FlacHoldsExactlyTheSamplesTheWavHolds) {
    for (const StoredFormatSource& source : everyStoredFormat()) {
        SCOPED_TRACE(source.name);
        const Conversion wav = convert(source, OutputFormat::Wav);
        const Conversion flac = convert(source, OutputFormat::Flac);
        if (HasFailure())
            return;
        EXPECT_EQ(flac.sound().fileType, FileType::Flac);
        EXPECT_TRUE(flac.sound().path.ends_with(".flac")) << flac.sound().path;
        EXPECT_EQ(flac.sound().sampleCount, wav.sound().sampleCount);
        EXPECT_EQ(flac.sound().sampleRate, wav.sound().sampleRate);
        EXPECT_EQ(flac.sound().channels, wav.sound().channels);
        const auto samples = ffmpegSamples(flac.sound().path);
        EXPECT_FALSE(samples.empty());
        EXPECT_TRUE(samples == ffmpegSamples(wav.sound().path)) << "8-bit sound is widened as FFmpeg widens it";
        EXPECT_LT(std::filesystem::file_size(flac.sound().path), std::filesystem::file_size(wav.sound().path));
    }
}

TEST_F(OutputFormatsTest, NativeKeepsEveryCodecInItsOwnContainer) {
    const struct {
        SoundFormat stored;
        FileType kept;
    } containers[] = {
        {SoundFormat::Mp3, FileType::Mp3},
        {SoundFormat::Aac, FileType::M4a},
        {SoundFormat::Speex, FileType::Spx},
    };
    for (const StoredFormatSource& source : everyStoredFormat()) {
        SCOPED_TRACE(source.name);
        FileType expected = FileType::Flac; // the codecs without a container of their own
        for (const auto& row : containers) {
            if (row.stored == source.format)
                expected = row.kept;
        }
        const Conversion native = convert(source, OutputFormat::Native);
        if (HasFailure())
            return;
        const SoundElement& kept = native.sound();
        EXPECT_EQ(kept.fileType, expected);
        EXPECT_TRUE(kept.path.ends_with(extensionOf(expected))) << kept.path;
        if (expected == FileType::Mp3) { // copied as --to mp3 copies it
            const Conversion mp3 = convert(source, OutputFormat::Mp3);
            EXPECT_TRUE(readFile(kept.path) == readFile(mp3.sound().path));
            continue;
        }
        const Conversion wav = convert(source, OutputFormat::Wav);
        EXPECT_EQ(kept.sampleCount, wav.sound().sampleCount);
        EXPECT_EQ(kept.sampleRate, wav.sound().sampleRate);
        // The same decoder as ours for Speex: FFmpeg's own Speex decoder sounds slightly different.
        const auto samples = ffmpegSamples(kept.path, expected == FileType::Spx ? "libspeex" : "");
        EXPECT_FALSE(samples.empty());
        EXPECT_TRUE(samples == ffmpegSamples(wav.sound().path));
        if (expected == FileType::M4a) {
            // The AAC frames are the clip's own, and the file says how long they play.
            const std::string clip = wav.sound().path.substr(0, wav.sound().path.rfind('/')) + "/sound.flv";
            const auto frames = ffmpegCopiedPackets(kept.path, "adts");
            EXPECT_FALSE(frames.empty());
            EXPECT_TRUE(frames == ffmpegCopiedPackets(clip, "adts"));
            EXPECT_EQ(ffprobeValue(kept.path, "duration_ts"), std::to_string(kept.sampleCount));
        }
    }
}

TEST_F(OutputFormatsTest, NativeSoundWhoseTimingIsKeptIsDecodedToFlac) {
    // Silence for the gaps can be put only into decoded sound (or MP3 frames).
    for (const StoredFormatSource& source : everyStoredFormat()) {
        if (source.format != SoundFormat::Aac && source.format != SoundFormat::Speex)
            continue;
        SCOPED_TRACE(source.name);
        RunSettings settings;
        settings.output.format = OutputFormat::Native;
        settings.keepTiming = true;
        const Conversion native = convert(source, "timed", settings);
        if (HasFailure())
            return;
        EXPECT_EQ(native.sound().fileType, FileType::Flac);
        EXPECT_FALSE(ffmpegSamples(native.sound().path).empty());
    }
}

} // namespace
} // namespace tovarel
