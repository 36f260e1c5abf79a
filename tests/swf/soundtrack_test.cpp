// The soundtrack of test movies whose sounds are tones of their own pitch, so that the mix shows
// which sound plays where: onsets within 2 ms of their frames, loops, an envelope that silences
// one side, a sprite placed late and removed, a stream with a real gap, and real movies.
#include "audio/audio_library.h"
#include "platform/file_system.h"
#include "platform/write_failure_seam.h"
#include "engine/source_jobs.h"
#include "tests/support/audio_files.h"
#include "tests/support/mp3_frames.h"
#include "tests/support/recording_progress.h"
#include "tests/support/swf_builder.h"
#include "tests/support/swf_sound_tags.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <filesystem>

namespace tovarel {
namespace {

using namespace testing;

constexpr std::uint16_t kTwelveAndAHalfFps = 0x0C80; // a frame is 3528 samples at 44.1 kHz
constexpr std::size_t kFrame = 3528;
constexpr std::size_t kTolerance = 88; // 2 ms

// A 16-bit mono PCM sound at 22050 Hz (rate code 2) of `seconds` of a tone.
Bytes toneSound(std::uint16_t id, double frequency, double seconds) {
    const Samples samples = tone(frequency, seconds, 22050);
    return defineSoundTag(id, soundFormatByte(SoundFormat::PcmLittleEndian, 2, true, false),
                          static_cast<std::uint32_t>(samples.size()), littleEndianBytes(samples));
}

// A main timeline of `frames` frames at 12.5 fps with `tags` before the ShowFrame of their frame.
Bytes movie(std::size_t frames, const std::vector<std::pair<std::size_t, Bytes>>& tags, const Bytes& definitions) {
    SwfBuilder builder;
    MovieHeader header;
    header.frameRate = kTwelveAndAHalfFps;
    header.frameCount = static_cast<std::uint16_t>(frames);
    builder.header(header).add(definitions);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        for (const auto& [at, bytes] : tags)
            if (at == frame)
                builder.add(bytes);
        builder.add(tag(SwfTag::ShowFrame, {}));
    }
    builder.add(tag(SwfTag::End, {}));
    return builder.build(SwfCompression::Zlib);
}

// The first frame from `from` on where either side is not silent, or `to` when none is.
std::size_t onset(const Samples& stereo, std::size_t from, std::size_t to, int side = -1) {
    for (std::size_t i = from; i < to && 2 * i + 1 < stereo.size(); ++i) {
        if ((side != 1 && std::abs(stereo[2 * i]) > 64) || (side != 0 && std::abs(stereo[2 * i + 1]) > 64))
            return i;
    }
    return to;
}

bool silent(const Samples& stereo, std::size_t from, std::size_t to, int side = -1) { return onset(stereo, from, to, side) == to; }

// A movie's soundtrack job as the programs run it, its place decided first.
class MovieSoundtrack {
public:
    bool render(const std::string& path, bool toMp3, Progress& progress, double seconds = 120) {
        ConversionRequest request;
        request.soundtrackSeconds = seconds;
        request.output.format = toMp3 ? OutputFormat::Mp3 : OutputFormat::Wav;
        const OutputPlace place = decideOutputPlace(SourceKind::Swf, OutputJob::Soundtrack, placeOfFile(path));
        request.outputBase = place.base;
        request.placeFailure = place.failure;
        result_ = renderSoundtrack(path, SourceKind::Swf, request, progress);
        return result_.succeeded();
    }
    const Failure& failure() const { return result_.failure; }
    std::string outputPath() const { return facts().path; }
    std::uint64_t sampleCount() const { return facts().sampleCount; }
    std::vector<SoundCue> cues() const { return facts().cues; }

private:
    SoundtrackFacts facts() const { return result_.soundtrack.value_or(SoundtrackFacts{}); }
    JobResult result_;
};

class SoundtrackTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(startAudioLibrary(), AudioLibraryStart::Ready); }

    Samples render(const Bytes& bytes) {
        const std::string path = folder.file("movie.swf");
        EXPECT_TRUE(writeFile(path, bytes));
        EXPECT_TRUE(soundtrack.render(path, false, progress)) << soundtrack.failure().text;
        EXPECT_EQ(soundtrack.outputPath(), folder.file("movie_soundtrack.wav"));
        const Samples samples = decodeSoundFile(soundtrack.outputPath());
        EXPECT_EQ(samples.size(), 2 * soundtrack.sampleCount()) << "44.1 kHz stereo";
        platform::removeFile(soundtrack.outputPath());
        return samples;
    }

    TempFolder folder;
    NullProgress progress;
    MovieSoundtrack soundtrack;
};

Bytes joined(Bytes a, const Bytes& b) {
    appendBytes(a, b);
    return a;
}

// The files and folders in `path`.
std::size_t entriesIn(const std::string& path) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(path), {}));
}

TEST_F(SoundtrackTest, EventSoundsStartOnTheirFramesWithLoopsAndEnvelopes) {
    SoundStyle threeTimes;
    threeTimes.loops = 3;
    SoundStyle rightOnly;
    rightOnly.envelope = {{0, 0, 32768}};
    const Bytes sounds = joined(toneSound(1, 440, 0.2), toneSound(2, 1000, 0.1));
    const Samples mix = render(movie(40, {{0, startSoundTag(1)}, {10, startSoundTag(2, threeTimes)}, {20, startSoundTag(1, rightOnly)}}, sounds));
    EXPECT_LE(onset(mix, 0, kFrame), kTolerance);
    EXPECT_TRUE(silent(mix, 8820 + kTolerance, 10 * kFrame - kTolerance)) << "0.2 s, then nothing until frame 10";
    EXPECT_NEAR(double(onset(mix, 9 * kFrame, 11 * kFrame)), 10.0 * kFrame, kTolerance);
    EXPECT_TRUE(silent(mix, 10 * kFrame + 13230 + kTolerance, 20 * kFrame - kTolerance)) << "three times 0.1 s";
    EXPECT_FALSE(silent(mix, 10 * kFrame + 12000, 10 * kFrame + 13000)) << "the third time";
    EXPECT_NEAR(double(onset(mix, 19 * kFrame, 21 * kFrame, 1)), 20.0 * kFrame, kTolerance);
    EXPECT_TRUE(silent(mix, 19 * kFrame, 22 * kFrame, 0)) << "the envelope silences the left side";
    ASSERT_EQ(soundtrack.cues().size(), 3u);
    EXPECT_EQ(soundtrack.cues()[1].frame, 10u);
    EXPECT_EQ(soundtrack.cues()[1].style.loops, 3);
}

// SyncStop silences a sound that plays; SyncNoMultiple starts none while one plays, and starts
// one once it has ended.
TEST_F(SoundtrackTest, SyncStopAndSyncNoMultiple) {
    SoundStyle stop, noMultiple;
    stop.syncStop = true;
    noMultiple.syncNoMultiple = true;
    const Bytes sounds = joined(toneSound(1, 440, 2.0), toneSound(2, 1000, 0.2)); // 0.2 s is 2.5 frames
    const Samples mix = render(movie(30, {{0, startSoundTag(1)},
                                          {5, startSoundTag(1, stop)},
                                          {10, startSoundTag(2)},
                                          {11, startSoundTag(2, noMultiple)},
                                          {20, startSoundTag(2, noMultiple)}},
                                     sounds));
    EXPECT_FALSE(silent(mix, 4 * kFrame, 5 * kFrame - kTolerance));
    EXPECT_TRUE(silent(mix, 5 * kFrame + kTolerance, 10 * kFrame - kTolerance)) << "stopped at frame 5";
    EXPECT_TRUE(silent(mix, 10 * kFrame + 8820 + kTolerance, 20 * kFrame - kTolerance)) << "none started at frame 11";
    EXPECT_NEAR(double(onset(mix, 19 * kFrame, 21 * kFrame)), 20.0 * kFrame, kTolerance) << "one started at frame 20";
}

// An MP3 event sound starts within one MP3 frame (1152 samples at 44.1 kHz) of its frame: its
// SeekSamples (LAME's delay of 1105 samples at 22050 Hz) are skipped as Flash skips them.
TEST_F(SoundtrackTest, MpegEventSoundsStartWithinAFrame) {
    const std::vector<Bytes> frames = splitMp3Frames(encodeMp3(tone(500, 0.5, 22050), 22050, 1, 32));
    Bytes body;
    appendU16(body, 1);
    body.push_back(soundFormatByte(SoundFormat::Mp3, 2, true, false));
    appendU32(body, 11025);
    appendU16(body, 1105); // SeekSamples
    for (const Bytes& frame : frames)
        appendBytes(body, frame);
    const Samples mix = render(movie(20, {{10, startSoundTag(1)}}, tag(SwfTag::DefineSound, body)));
    const std::size_t start = onset(mix, 0, 12 * kFrame);
    EXPECT_NEAR(double(start), 10.0 * kFrame, 1152) << start - 10 * kFrame;
}

// A sprite whose stream has a real gap is placed in frame 5 and removed in frame 30: its stream
// plays from frame 5, keeps its gap, and stops at frame 30.
TEST_F(SoundtrackTest, ASpritePlacedLateAndRemovedPlaysItsStreamWithItsGap) {
    // 22050 Hz at 12.5 fps: 1764 samples a frame.
    Bytes sprite = streamHeadTag(soundFormatByte(SoundFormat::PcmLittleEndian, 2, true, false), 1764);
    const Samples sound = tone(660, 2.0, 22050); // more than 20 frames' worth, taken in turn
    for (std::size_t frame = 0; frame < 40; ++frame) {
        if (frame < 5 || frame >= 10)
            appendBytes(sprite, streamBlockTag(littleEndianBytes(Samples(sound.begin() + frame % 20 * 1764,
                                                                         sound.begin() + (frame % 20 + 1) * 1764))));
        appendBytes(sprite, tag(SwfTag::ShowFrame, {}));
    }
    appendBytes(sprite, tag(SwfTag::End, {}));
    const Samples mix = render(movie(40, {{5, placeObjectTag(1, 30)}, {30, removeObjectTag(1)}}, spriteTag(30, sprite, 40)));
    EXPECT_TRUE(silent(mix, 0, 5 * kFrame - kTolerance));
    EXPECT_NEAR(double(onset(mix, 0, 6 * kFrame)), 5.0 * kFrame, kTolerance);
    EXPECT_TRUE(silent(mix, 10 * kFrame + kTolerance, 15 * kFrame - kTolerance)) << "the gap, kept";
    EXPECT_NEAR(double(onset(mix, 10 * kFrame + kTolerance, 16 * kFrame)), 15.0 * kFrame, kTolerance);
    EXPECT_TRUE(silent(mix, 30 * kFrame + kTolerance, mix.size() / 2)) << "stopped where the sprite is removed";
    EXPECT_EQ(mix.size() / 2, 40 * kFrame) << "one pass of the main timeline";
}

TEST_F(SoundtrackTest, NothingPlaysWithoutStartSoundAndNothingIsLeft) {
    const std::string path = folder.file("quiet.swf");
    ASSERT_TRUE(writeFile(path, movie(5, {}, toneSound(1, 440, 0.2))));
    EXPECT_FALSE(soundtrack.render(path, true, progress));
    EXPECT_EQ(soundtrack.failure().kind, FailureKind::NoSound);
    EXPECT_EQ(entriesIn(folder.path()), 1u) << "nothing written";
}

// Cancelled at any point, early, midway or in the last step, nothing of the soundtrack or its
// intermediate files stays.
TEST_F(SoundtrackTest, CancellingAtAnyPointLeavesNothing) {
    const std::string path = folder.file("long.swf");
    ASSERT_TRUE(writeFile(path, movie(5, {{0, startSoundTag(1)}}, toneSound(1, 440, 3.0))));
    TempFolder scratch;
    ScopedEnvironment tmpdir("TMPDIR", scratch.path());
    RecordingProgress whole;
    ASSERT_TRUE(soundtrack.render(path, true, whole)) << soundtrack.failure().text;
    platform::removeFile(soundtrack.outputPath());
    const long positions = static_cast<long>(whole.positions.size());
    ASSERT_GT(positions, 3);
    for (const long at : {1L, positions / 2, positions - 1}) {
        SCOPED_TRACE(at);
        RecordingProgress cancelling(at);
        EXPECT_FALSE(soundtrack.render(path, true, cancelling));
        EXPECT_EQ(soundtrack.failure().kind, FailureKind::Cancelled);
        EXPECT_EQ(entriesIn(folder.path()), 1u) << "only the movie";
        EXPECT_EQ(entriesIn(scratch.path()), 0u) << "no intermediate files";
    }
}

// A disk that fills up at any point, while the sounds are taken out, prepared or mixed, or the
// MP3 is encoded, fails the soundtrack with the reason and leaves nothing.
TEST_F(SoundtrackTest, AFullDiskAtAnyPointLeavesNothing) {
    const std::string path = folder.file("long.swf");
    ASSERT_TRUE(writeFile(path, movie(5, {{0, startSoundTag(1)}}, toneSound(1, 440, 1.0))));
    TempFolder scratch;
    ScopedEnvironment tmpdir("TMPDIR", scratch.path());
    // About 176 KB prepared, then 16 KB of MP3 mixed into the encoder.
    const std::uint64_t written = platform::bytesWrittenBy([&] {
        ASSERT_TRUE(soundtrack.render(path, true, progress));
        platform::removeFile(soundtrack.outputPath());
    });
    for (const std::uint64_t room : {std::uint64_t{0}, written / 5, written / 2, written - 10'000, written - 1}) {
        SCOPED_TRACE(room);
        platform::failWritesAfter(room);
        const bool rendered = soundtrack.render(path, true, progress);
        platform::stopFailingWrites();
        EXPECT_FALSE(rendered);
        EXPECT_EQ(soundtrack.failure().systemError, ENOSPC) << soundtrack.failure().text;
        EXPECT_EQ(entriesIn(folder.path()), 1u) << "only the movie";
        EXPECT_EQ(entriesIn(scratch.path()), 0u) << "no intermediate files";
    }
}

TEST_F(SoundtrackTest, RealMoviesWithStartSoundRender) {
    const auto shared = sharedFixturesFolder();
    if (!shared)
        GTEST_SKIP() << "no shared fixtures";
    for (const char* name : {"ruffle-rs__ruffle__web__packages__demo__www__swfs__dad_n_me.swf",
                             "ruffle-rs__ruffle__web__packages__demo__www__swfs__alien_hominid.swf",
                             "mozilla__shumway__examples__audio__sound2.swf"}) {
        SCOPED_TRACE(name);
        const std::string path = folder.file(name);
        ASSERT_TRUE(writeFile(path, readFile(*shared + "/" + name)));
        ASSERT_TRUE(soundtrack.render(path, true, progress)) << soundtrack.failure().text;
        EXPECT_FALSE(soundtrack.cues().empty());
        EXPECT_GT(platform::fileSizeOf(soundtrack.outputPath()), 1000u);
    }
}

// Real ActionScript 3 movies whose code starts their sounds: a frame script's sound looping five
// times (PANIC), and a game engine's loops made by its level's constructor at twice full volume,
// one of them silenced once its text is typed (FlashPunk, through a preloader, a second ABC block
// and a Timer).
TEST_F(SoundtrackTest, RealActionScript3MoviesStartTheirSounds) {
    const auto shared = sharedFixturesFolder();
    if (!shared)
        GTEST_SKIP() << "no shared fixtures";
    const auto render = [&](const char* name) {
        const std::string path = folder.file(name);
        EXPECT_TRUE(writeFile(path, readFile(*shared + "/" + name)));
        EXPECT_TRUE(soundtrack.render(path, false, progress, 60)) << soundtrack.failure().text;
        for (const SoundCue& cue : soundtrack.cues())
            EXPECT_TRUE(cue.script);
        return soundtrack.cues();
    };
    const std::vector<SoundCue> blips = render("blakeleftwich__PANIC__sound.swf");
    ASSERT_EQ(blips.size(), 1u);
    EXPECT_EQ(blips[0].start, 0u) << "the first frame's script";
    EXPECT_EQ(blips[0].style.loops, 5);

    const std::vector<SoundCue> engine = render("Draknek__Chain-Chapter8__game.swf");
    ASSERT_EQ(engine.size(), 2u);
    for (const SoundCue& loop : engine) {
        EXPECT_EQ(loop.end, 60u * 44100) << "looping to the length";
        ASSERT_FALSE(loop.style.envelope.empty());
        const auto loudest = std::max_element(loop.style.envelope.begin(), loop.style.envelope.end(),
                                              [](const auto& a, const auto& b) { return a.left < b.left; });
        EXPECT_EQ(loudest->left, 65535) << "volume 2, as far as levels go";
    }
    EXPECT_EQ(engine[0].style.envelope.back().left, 65535) << "the hum stays";
    EXPECT_EQ(engine[1].style.envelope.back().left, 0) << "the typing sound is silenced once the text is out";
}

} // namespace
} // namespace tovarel
