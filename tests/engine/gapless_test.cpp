// --gapless: every file holds exactly the samples the movie plays of an MP3 sound (from SeekSamples
// on, SampleCount of them), judged by FFmpeg's own decoder; figures that cannot be right keep the
// frames' whole length and say why; encoded MP3 plays exactly the samples encoded.
#include "audio/audio_library.h"
#include "core/mp3_info_frame.h"
#include "core/played_loop.h"
#include "tests/support/ffmpeg_tools.h"
#include "tests/support/mp3_frames.h"
#include "tests/support/source_runs.h"
#include "tests/support/swf_builder.h"
#include "tests/support/swf_sound_tags.h"
#include "tests/support/test_files.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

namespace tovarel {
namespace {

using namespace testing;

constexpr std::uint32_t kRate = 44100;
constexpr std::size_t kFrameBytes = 2; // mono 16-bit

std::uint8_t mp3Format() { return soundFormatByte(SoundFormat::Mp3, 3, true, false); }

// A movie of one MP3 event sound: its seek value, then its frames.
Bytes eventMovie(const Bytes& frames, std::int16_t seek, std::uint32_t count) {
    SwfBuilder movie;
    movie.add(defineSoundTag(1, mp3Format(), count, frames, seek)).add(tag(SwfTag::End, {}));
    return movie.build(SwfCompression::None);
}

// A movie whose main timeline streams the frames, one per block, after a head with `latency`;
// the blocks count `played` samples in all, 1152 a block until they run out.
Bytes streamMovie(const Bytes& frames, std::int16_t latency, std::uint64_t played) {
    Bytes tags = streamHeadTag(mp3Format(), 1152, true, latency);
    for (const Bytes& frame : splitMp3Frames(frames)) {
        const auto count = static_cast<std::uint16_t>(std::min<std::uint64_t>(played, 1152));
        played -= count;
        appendBytes(tags, mp3StreamBlockTag(count, frame));
        appendBytes(tags, tag(SwfTag::ShowFrame, {}));
    }
    SwfBuilder movie;
    movie.add(tags).add(tag(SwfTag::End, {}));
    return movie.build(SwfCompression::None);
}

Bytes slice(const Bytes& samples, std::uint64_t from, std::uint64_t count) {
    const auto begin = samples.begin() + static_cast<std::ptrdiff_t>(from * kFrameBytes);
    return {begin, begin + static_cast<std::ptrdiff_t>(count * kFrameBytes)};
}

class GaplessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(startAudioLibrary(), AudioLibraryStart::Ready);
        frames_ = encodeMp3(chime(660, 0.5, kRate), kRate, 1, 64);
        ASSERT_TRUE(writeFile(folder_.file("frames.mp3"), frames_));
        whole_ = ffmpegSamples(folder_.file("frames.mp3")); // every sample the frames decode to
        ASSERT_EQ(whole_.size() % (1152 * kFrameBytes), 0u);
    }
    std::uint64_t wholeSamples() const { return whole_.size() / kFrameBytes; }

    // The movie converted into a folder of its own; its one sound.
    ProducedSound convert(const Bytes& movie, OutputFormat format, bool gapless) {
        const std::string folder = folder_.file("run" + std::to_string(runs_++));
        EXPECT_TRUE(std::filesystem::create_directory(folder));
        EXPECT_TRUE(writeFile(folder + "/movie.swf", movie));
        RunSettings settings;
        settings.output = {format, gapless, false};
        NullProgress progress;
        const JobResult result = convertFile(folder + "/movie.swf", settings, progress);
        EXPECT_TRUE(result.succeeded()) << result.failure.text;
        EXPECT_EQ(result.sounds.size(), 1u);
        return result.sounds.empty() ? ProducedSound{} : result.sounds.front();
    }

    TempFolder folder_;
    Bytes frames_, whole_;
    int runs_ = 0;
};

TEST_F(GaplessTest, EveryTargetHoldsExactlyTheRangeTheMoviePlays) {
    const struct {
        const char* what;
        std::int16_t seek;
        std::int64_t tail; // samples the range ends before the frames do
    } ranges[] = {
        {"LAME's own delay", 1105, 700},
        {"Flash's encoder's figures", 1661, 175},
        {"a range that ends with the frames", 529, 0},
        {"the decoder's delay and no more", 529, 3000},
    };
    const OutputFormat formats[] = {OutputFormat::Mp3, OutputFormat::Wav, OutputFormat::Flac, OutputFormat::Native};
    for (const auto& range : ranges) {
        const auto count = static_cast<std::uint32_t>(wholeSamples() - range.seek - range.tail);
        const Bytes expected = slice(whole_, range.seek, count);
        const Bytes movie = eventMovie(frames_, range.seek, count);
        for (const OutputFormat format : formats) {
            SCOPED_TRACE(::testing::Message() << range.what << ", --to " << nameOf(format));
            const ProducedSound sound = convert(movie, format, true);
            EXPECT_EQ(sound.note, "");
            EXPECT_EQ(sound.element.sampleCount, count);
            const Bytes played = ffmpegSamples(sound.element.path);
            EXPECT_EQ(played.size(), expected.size());
            EXPECT_TRUE(played == expected) << "the movie's range, sample for sample";
            if (sound.element.fileType == FileType::Mp3) {
                // The movie's frames byte for byte, after an Info frame.
                const Bytes file = readFile(sound.element.path);
                const auto info = readMp3InfoFrame(file.data(), file.size());
                ASSERT_TRUE(info);
                EXPECT_EQ(info->frames, splitMp3Frames(frames_).size());
                EXPECT_EQ(info->bytes, file.size());
                EXPECT_TRUE(Bytes(file.end() - static_cast<std::ptrdiff_t>(frames_.size()), file.end()) == frames_);
                EXPECT_EQ(file.size() - frames_.size(), parseMp3FrameHeader(file.data(), file.size())->frameLength);
            }
        }
    }
}

TEST_F(GaplessTest, ALoopPlaysWithoutAGapAtItsSeam) {
    // The movie loops a sound: played twice, the file must give the range twice, nothing between.
    const std::uint32_t count = static_cast<std::uint32_t>(wholeSamples() - 1661 - 175);
    const ProducedSound sound = convert(eventMovie(frames_, 1661, count), OutputFormat::Mp3, true);
    const ProducedSound bare = convert(eventMovie(frames_, 1661, count), OutputFormat::Mp3, false);
    const Bytes once = ffmpegSamples(sound.element.path);
    EXPECT_EQ(once.size() / kFrameBytes, count);
    // Without the Info frame the loop gets the encoder's delay and padding at its seam, 1836 samples.
    EXPECT_EQ(ffmpegSamples(bare.element.path).size() / kFrameBytes - count, 1661u + 175u);
}

TEST_F(GaplessTest, FiguresThatCannotBeRightKeepTheFramesAndSayWhy) {
    const std::uint64_t all = wholeSamples();
    const struct {
        const char* what;
        std::int16_t seek;
        std::uint32_t count;
        OutputFormat format;
        const char* note; // the start of the note
    } cases[] = {
        {"a negative seek", -5, 1000, OutputFormat::Mp3, "its seek of -5 samples is negative; the file plays all of its frames"},
        {"a negative seek, decoded", -5, 1000, OutputFormat::Wav, "its seek of -5 samples is negative"},
        {"a count past the frames", 529, static_cast<std::uint32_t>(all), OutputFormat::Mp3, "it plays "},
        {"a count past the frames, decoded", 529, static_cast<std::uint32_t>(all), OutputFormat::Flac, "it plays "},
        {"a start before the decoder's delay", 300, 1000, OutputFormat::Mp3, "its seek of 300 samples is shorter than the decoder's delay"},
        {"an end too far before the frames'", 1105, 1000, OutputFormat::Mp3, "it skips more of its frames than an Info frame can say"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ProducedSound sound = convert(eventMovie(frames_, c.seek, c.count), c.format, true);
        EXPECT_EQ(sound.note.rfind(c.note, 0), 0u) << sound.note;
        EXPECT_EQ(sound.element.sampleCount, all);
        EXPECT_EQ(ffmpegSamples(sound.element.path).size(), whole_.size());
        if (c.format == OutputFormat::Mp3) {
            EXPECT_TRUE(readFile(sound.element.path) == frames_) << "bare frames, as without the option";
        }
    }
    // What no Info frame can say, a decoded file still cuts exactly.
    const ProducedSound early = convert(eventMovie(frames_, 300, 1000), OutputFormat::Wav, true);
    EXPECT_EQ(early.note, "");
    EXPECT_TRUE(ffmpegSamples(early.element.path) == slice(whole_, 300, 1000));
}

TEST_F(GaplessTest, WithoutTheOptionTheFilesHoldEveryFrameBare) {
    const ProducedSound mp3 = convert(eventMovie(frames_, 1661, 5000), OutputFormat::Mp3, false);
    EXPECT_TRUE(readFile(mp3.element.path) == frames_);
    const ProducedSound wav = convert(eventMovie(frames_, 1661, 5000), OutputFormat::Wav, false);
    EXPECT_TRUE(ffmpegSamples(wav.element.path) == whole_);
}

TEST_F(GaplessTest, AStreamPlaysFromTheLatencyItsHeadDeclares) {
    const std::size_t frames = splitMp3Frames(frames_).size();
    // As Flash writes them, the blocks count the samples encoded: the frames less the encoder's
    // delay, the decoder's and the padding.
    const std::uint64_t count = frames * 1152 - 1105 - 700;
    const Bytes movie = streamMovie(frames_, 1105, count);
    for (const OutputFormat format : {OutputFormat::Mp3, OutputFormat::Wav}) {
        SCOPED_TRACE(nameOf(format));
        const ProducedSound sound = convert(movie, format, true);
        EXPECT_EQ(sound.note, "");
        const Bytes played = ffmpegSamples(sound.element.path);
        EXPECT_TRUE(played == slice(whole_, 1105, count));
    }
    // A head without a latency says nothing: the frames are kept as they are.
    const ProducedSound plain = convert(streamMovie(frames_, 0, count), OutputFormat::Mp3, true);
    EXPECT_TRUE(readFile(plain.element.path) == frames_);
}

TEST_F(GaplessTest, EncodedMp3PlaysExactlyTheSamplesEncoded) {
    // 16-bit mono PCM at 44.1 kHz, encoded at its own rate.
    const Samples pcm = chime(440, 0.3, kRate);
    Bytes data;
    for (const std::int16_t sample : pcm)
        appendU16(data, static_cast<std::uint16_t>(sample));
    SwfBuilder builder;
    builder.add(defineSoundTag(1, soundFormatByte(SoundFormat::PcmLittleEndian, 3, true, false),
                               static_cast<std::uint32_t>(pcm.size()), data))
        .add(tag(SwfTag::End, {}));
    const Bytes movie = builder.build(SwfCompression::None);
    const ProducedSound gapless = convert(movie, OutputFormat::Mp3, true);
    EXPECT_EQ(gapless.element.sampleCount, pcm.size());
    EXPECT_EQ(ffmpegSamples(gapless.element.path).size() / kFrameBytes, pcm.size());
    const Bytes file = readFile(gapless.element.path);
    const auto info = readMp3InfoFrame(file.data(), file.size());
    ASSERT_TRUE(info) << "LAME's Info frame leads the file";
    EXPECT_TRUE(info->hasTrim);
    // Without the option the frames are bare and play the encoder's delay and padding too.
    const ProducedSound bare = convert(movie, OutputFormat::Mp3, false);
    const Bytes bareFile = readFile(bare.element.path);
    EXPECT_FALSE(readMp3InfoFrame(bareFile.data(), bareFile.size()));
    EXPECT_GT(ffmpegSamples(bare.element.path).size() / kFrameBytes, pcm.size());
}

// The loop of a WAV file's "smpl" chunk: first and last frame, play count; none without one.
std::optional<LoopFrames> samplerLoop(const Bytes& wav) {
    const auto u32 = [&](std::size_t at) {
        return std::uint32_t{wav[at]} | std::uint32_t{wav[at + 1]} << 8 | std::uint32_t{wav[at + 2]} << 16 | std::uint32_t{wav[at + 3]} << 24;
    };
    for (std::size_t at = 12; at + 8 <= wav.size();) {
        const std::uint32_t size = u32(at + 4);
        if (std::equal(wav.begin() + static_cast<std::ptrdiff_t>(at), wav.begin() + static_cast<std::ptrdiff_t>(at) + 4, "smpl") &&
            at + 8 + 60 <= wav.size() && u32(at + 8 + 28) == 1)
            return LoopFrames{u32(at + 8 + 44), u32(at + 8 + 48), u32(at + 8 + 56)};
        at += 8 + size + (size % 2);
    }
    return std::nullopt;
}

TEST_F(GaplessTest, AWavOfASoundTheMovieLoopsCarriesTheLoop) {
    // A second of 16-bit PCM at 22.05 kHz; a frame starts it three times from 0.1 s to 0.9 s. An
    // odd count of 8-bit samples puts a pad byte before the chunk.
    const Samples pcm = chime(440, 1.0, 22050);
    Bytes data;
    for (const std::int16_t sample : pcm)
        appendU16(data, static_cast<std::uint16_t>(sample));
    SoundStyle looped;
    looped.inPoint = 4410;
    looped.outPoint = 39690;
    looped.loops = 3;
    SoundStyle once;
    once.loops = 1;
    SwfBuilder builder;
    builder.add(defineSoundTag(1, soundFormatByte(SoundFormat::PcmLittleEndian, 2, true, false), 22050, data))
        .add(defineSoundTag(2, soundFormatByte(SoundFormat::PcmLittleEndian, 1, false, false), 1001, Bytes(1001, 0x90)))
        .add(defineSoundTag(3, soundFormatByte(SoundFormat::PcmLittleEndian, 1, false, false), 500, Bytes(500, 0x70)))
        .add(startSoundTag(1, looped))
        .add(startSoundTag(2, SoundStyle{false, false, std::nullopt, std::nullopt, 999, {}}))
        .add(startSoundTag(3, once))
        .add(tag(SwfTag::ShowFrame, {}))
        .add(tag(SwfTag::End, {}));
    const Bytes movie = builder.build(SwfCompression::None);
    const std::string folder = folder_.file("loops");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    ASSERT_TRUE(writeFile(folder + "/game.swf", movie));
    for (const bool tags : {false, true}) {
        SCOPED_TRACE(tags ? "tagged" : "untagged");
        RunSettings settings;
        settings.output = {OutputFormat::Wav, true, tags};
        NullProgress progress;
        const JobResult result = convertFile(folder + "/game.swf", settings, progress);
        ASSERT_EQ(result.sounds.size(), 3u);
        const Bytes first = readFile(result.sounds[0].element.path);
        EXPECT_EQ(samplerLoop(first), (LoopFrames{2205, 19844, 3}));
        EXPECT_EQ(samplerLoop(readFile(result.sounds[1].element.path)), (LoopFrames{0, 1000, 999}));
        EXPECT_EQ(samplerLoop(readFile(result.sounds[2].element.path)), std::nullopt) << "played once";
        EXPECT_EQ(ffmpegSamples(result.sounds[0].element.path).size(), pcm.size() * 2) << "the samples are all there";
        EXPECT_EQ(ffmpegSamples(result.sounds[1].element.path).size(), 1001u * 2);
        if (tags) {
            EXPECT_EQ(ffprobeValue(result.sounds[0].element.path, "format_tags=album"), "game.swf");
        }
        for (const ProducedSound& sound : result.sounds)
            std::filesystem::remove(sound.element.path);
    }
    // Without --gapless the WAV files are as described: no chunk beyond the samples.
    NullProgress progress;
    const JobResult plain = convertFile(folder + "/game.swf", false, progress);
    ASSERT_EQ(plain.sounds.size(), 3u);
    EXPECT_EQ(samplerLoop(readFile(plain.sounds[0].element.path)), std::nullopt);
    EXPECT_EQ(std::filesystem::file_size(plain.sounds[0].element.path), 44u + pcm.size() * 2);
}

TEST_F(GaplessTest, TheLoopOfADecodedMp3CountsFromWhereTheMoviePlaysIt) {
    SoundStyle looped;
    looped.inPoint = 1000;
    looped.loops = 5;
    const std::uint32_t count = static_cast<std::uint32_t>(wholeSamples() - 1661 - 175);
    SwfBuilder builder;
    builder.add(defineSoundTag(1, mp3Format(), count, frames_, 1661)).add(startSoundTag(1, looped)).add(tag(SwfTag::End, {}));
    const ProducedSound trimmed = convert(builder.build(SwfCompression::None), OutputFormat::Wav, true);
    EXPECT_EQ(samplerLoop(readFile(trimmed.element.path)), (LoopFrames{1000, count - 1, 5}));
}

} // namespace
} // namespace tovarel
