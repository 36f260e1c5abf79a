// Converting FLV files: the one output file per audio track, its type and name, what it holds,
// hostile headers, failures and cancellation.
#include "audio/audio_library.h"
#include "core/adts_header.h"
#include "platform/file_mapping.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/write_failure_seam.h"
#include "tests/support/audio_files.h"
#include "tests/support/flv_audio_tags.h"
#include "tests/support/flv_builder.h"
#include "tests/support/mp3_frames.h"
#include "tests/support/recording_progress.h"
#include "tests/support/source_runs.h"
#include "tests/support/swf_sound_tags.h"
#include "tests/support/test_files.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace tovarel {
namespace {

using namespace testing;

// The frames are built once, on the first call, and shared by every test. They are a three-note
// melody, 0.3 s a note, encoded at 22050 Hz mono and 32 kbps, then split into frames. The copy
// test indexes frames 0 to 11, so at least twelve must come out.
const std::vector<Bytes>& mp3Frames() {
    static const std::vector<Bytes> frames = splitMp3Frames(encodeMp3(melody({62, 66, 69}, 0.3, 22050), 22050, 1, 32));
    return frames;
}

// Each test gets a fresh folder. Besides its outputs, a test expects only the sources it wrote
// there and the home folder.
class FlvExtractionTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(startAudioLibrary(), AudioLibraryStart::Ready); }

    std::string write(const FlvBuilder& flv, const std::string& name = "clip.flv") {
        const std::string path = folder.file(name);
        EXPECT_TRUE(writeFile(path, flv.bytes()));
        return path;
    }
    // The sources and the home folder are removed from the listing, so anything left is an output,
    // including one that a failing conversion left behind.
    std::vector<std::string> outputs() {
        std::vector<std::string> names = folder.entries();
        std::erase_if(names, [](const std::string& name) { return platform::hasExtension(name, ".flv") || name == "home"; });
        return names;
    }

    TempFolder folder;
    // Members are built in declaration order, so folder already exists when its "home" path is
    // taken here.
    ScopedHome home{folder.file("home")};
    RecordingProgress progress;
};

// MP3 is copied: the output is the concatenated payloads, without conversion; later tags are read
// by the first tag's format whatever their own byte says; video and script tags are skipped.
TEST_F(FlvExtractionTest, Mp3TrackIsCopiedByteForByte) {
    const std::uint8_t mp3 = soundFormatByte(SoundFormat::Mp3, 2, true, false);
    FlvBuilder flv;
    Bytes expected;
    // Tag type 18 is FLV script data; its payload starts an AMF string of type 2 and length 10,
    // "onMetaData".
    flv.tag(18, {2, 0, 10, 'o', 'n', 'M', 'e', 't', 'a', 'D', 'a', 't', 'a'});
    for (std::size_t i = 0; i < 12; ++i) {
        // Only tag 5 gets a PCM header, yet its frame is still added to expected, so reading that
        // tag any other way would show up as missing bytes.
        const std::uint8_t header = i == 5 ? soundFormatByte(SoundFormat::PcmLittleEndian, 0, false, true) : mp3;
        flv.audio(header, mp3Frames()[i]);
        flv.video({0x22, 1, 2, 3});
        appendBytes(expected, mp3Frames()[i]);
    }
    // The second argument true asks for MP3 and false for WAV, as the output names in these tests
    // show.
    JobResult clip = convertFile(write(flv), true, progress);
    ASSERT_TRUE(clip.succeeded()) << clip.failure.text;
    EXPECT_EQ(trackOf(clip).element.path, folder.file("clip.mp3"));
    EXPECT_EQ(readFile(trackOf(clip).element.path), expected);
    // Twelve copied frames of 576 samples each give 6912 samples.
    EXPECT_EQ(trackOf(clip).element.sampleCount, 12u * 576);
    EXPECT_EQ(trackOf(clip).element.sampleRate, 22050);
    EXPECT_EQ(trackOf(clip).element.channels, 1);
    EXPECT_EQ(progress.statuses.front(), "Loading FLV...");
    EXPECT_EQ(progress.captions, std::vector<std::string>{"Decoding FLV..."}) << "no conversion";
    EXPECT_EQ(outputs(), std::vector<std::string>{"clip.mp3"});
}

// Formats written as WAV, and what the WAV holds.
TEST_F(FlvExtractionTest, PcmAdpcmAndNellymoserBecomeWav) {
    const Bytes pcm = littleEndianBytes(tone(300, 0.05, 11025));
    FlvBuilder pcmClip;
    // The second tag's header is a literal byte rather than the helper's, and its payload must
    // still be appended after the first.
    pcmClip.audio(soundFormatByte(SoundFormat::PcmLittleEndian, 1, true, false), pcm).audio(0x36, pcm);
    JobResult clip = convertFile(write(pcmClip, "pcm.flv"), false, progress);
    ASSERT_TRUE(clip.succeeded());
    const Bytes wav = readFile(trackOf(clip).element.path);
    Bytes twice = pcm;
    appendBytes(twice, pcm);
    // The canonical WAV header is 44 bytes; after it come both payloads, byte for byte.
    EXPECT_EQ(Bytes(wav.begin() + 44, wav.end()), twice);
    EXPECT_EQ(trackOf(clip).element.sampleCount, pcm.size()); // two payloads of 2-byte samples
    EXPECT_EQ(trackOf(clip).element.path, folder.file("pcm.wav"));

    // FFmpeg-encoded ADPCM decodes exactly as FFmpeg decodes it.
    const std::string adpcm = folder.file("adpcm.flv");
    std::filesystem::copy_file(testDataPath("codecs/adpcm-mix-stereo-44100.flv"), adpcm);
    clip = convertFile(adpcm, false, progress);
    ASSERT_TRUE(clip.succeeded());
    const Bytes decoded = readFile(trackOf(clip).element.path);
    // The reference is FFmpeg's 16-bit little-endian decoding of the same fixture.
    EXPECT_TRUE(Bytes(decoded.begin() + 44, decoded.end()) == readFile(testDataPath("codecs/adpcm-mix-stereo-44100.s16le")));
    EXPECT_EQ(trackOf(clip).element.channels, 2);

    // Nellymoser 8 kHz: an 8000 Hz mono 16-bit header whatever the tag's bits say.
    const auto nelly = flvAudioTags(readFile(testDataPath("codecs/nelly-tone-8000.flv")));
    FlvBuilder nellyClip;
    for (std::size_t i = 0; i < 4; ++i)
        nellyClip.audio(soundFormatByte(SoundFormat::Nellymoser8k, 3, false, true), nelly[i].payload);
    clip = convertFile(write(nellyClip, "nelly.flv"), false, progress);
    ASSERT_TRUE(clip.succeeded());
    const Bytes nellyWav = readFile(trackOf(clip).element.path);
    // In the 44-byte header, offset 22 holds the channel count, offset 24 the sample rate (its low
    // two bytes are enough for 8000) and offset 34 the bits per sample.
    EXPECT_EQ(nellyWav[22], 1);
    EXPECT_EQ(nellyWav[24] | (nellyWav[25] << 8), 8000);
    EXPECT_EQ(nellyWav[34], 16);
    EXPECT_EQ(trackOf(clip).element.sampleRate, 8000);
    // Mono 16-bit data gives one sample per two bytes after the header.
    EXPECT_EQ(trackOf(clip).element.sampleCount, (nellyWav.size() - 44) / 2);
}

TEST_F(FlvExtractionTest, AdtsHeaders) {
    // An ADTS frame length counts the 7-byte header, so 100 payload bytes give 107.
    const auto unknown = adtsHeader(AacConfig{}, 100);
    EXPECT_EQ(unknown, (std::array<std::uint8_t, 7>{0xFF, 0xF1, 0x00, 0x00, 0x0D, 0x7F, 0xFC}))
        << "raw frames before any sequence header: profile, rate and channels 0; length 107";
    const AacConfig lc = AacConfig::fromSequenceHeader(0x1210); // AAC LC, 44100 Hz, stereo
    // The profile field holds the audio object type minus one: 0x1210 starts with object type 2,
    // so 2 − 1 = 1.
    EXPECT_EQ(lc.profile, 1);
    EXPECT_EQ(lc.rateIndex, 4u);
    EXPECT_EQ(lc.channelConfig, 2u);
    const auto header = adtsHeader(lc, 8000);
    EXPECT_EQ(header[0], 0xFF);
    EXPECT_EQ(header[1], 0xF1);
    // Byte 2 holds the profile in its top two bits, then the four-bit rate index, then a private
    // bit and the top bit of the channel configuration, which is 0 for 2 channels.
    EXPECT_EQ(header[2], (1 << 6) | (4 << 2) | 0);
    // The 13-bit frame length spans bytes 3 to 5: 8000 payload bytes plus the 7-byte header give
    // 8007.
    EXPECT_EQ(((header[3] & 3) << 11) | (header[4] << 3) | (header[5] >> 5), 8007);
}

// AAC is framed as ADTS and always converted: the 5.1 track comes out as its first two channels,
// sample for sample what FFmpeg decodes from the original stream.
TEST_F(FlvExtractionTest, AacIsFramedAndConverted) {
    const std::string path = folder.file("surround.flv");
    std::filesystem::copy_file(testDataPath("flv/aac-5.1-22050.flv"), path);
    JobResult clip = convertFile(path, false, progress);
    ASSERT_TRUE(clip.succeeded()) << clip.failure.text;
    EXPECT_EQ(outputs(), std::vector<std::string>{"surround.wav"}) << "no other file is made";
    // The reference is the six-channel track as FFmpeg decodes it, interleaved one value per
    // channel.
    const Samples six = samplesFromBytes(readFile(testDataPath("audio/aac-5.1-22050.s16le")));
    Samples firstTwo;
    // The condition i + 5 < size keeps only whole six-value frames, and from each frame the first
    // two values, channels 0 and 1, are taken.
    for (std::size_t i = 0; i + 5 < six.size(); i += 6) {
        firstTwo.push_back(six[i]);
        firstTwo.push_back(six[i + 1]);
    }
    const Bytes wav = readFile(trackOf(clip).element.path);
    EXPECT_TRUE(samplesFromBytes(Bytes(wav.begin() + 44, wav.end())) == firstTwo);
    EXPECT_EQ(trackOf(clip).element.sampleRate, 22050);
    EXPECT_EQ(trackOf(clip).element.channels, 2);
    // Two interleaved values make one sample per channel, so the count is half the number of
    // values.
    EXPECT_EQ(trackOf(clip).element.sampleCount, firstTwo.size() / 2);

    // Converted again to MP3, the same clip keeps its base name.
    clip = convertFile(path, true, progress);
    ASSERT_TRUE(clip.succeeded());
    EXPECT_EQ(platform::fileNamePart(trackOf(clip).element.path), "surround.mp3");
}

TEST_F(FlvExtractionTest, NamesAvoidExistingFiles) {
    // A one-byte file takes the plain name first, so the output has to get a numbered one.
    ASSERT_TRUE(writeFile(folder.file("movie.mp3"), {1}));
    FlvBuilder flv;
    flv.audio(soundFormatByte(SoundFormat::Mp3, 2, true, false), mp3Frames()[0]);
    const std::string path = write(flv, "movie.flv");
    JobResult clip = convertFile(path, true, progress);
    ASSERT_TRUE(clip.succeeded());
    EXPECT_EQ(trackOf(clip).element.path, folder.file("movie_1.mp3"));
    clip = convertFile(path, true, progress);
    ASSERT_TRUE(clip.succeeded()) << "converted again: the next free name";
    EXPECT_EQ(trackOf(clip).element.path, folder.file("movie_2.mp3"));
    EXPECT_TRUE(platform::fileExists(folder.file("movie_1.mp3"))) << "an earlier output stays";
    // The file that was there first keeps its one byte.
    EXPECT_EQ(readFile(folder.file("movie.mp3")), Bytes{1});
}

// Speex (wideband, 16 kHz whatever the rate bits say) is decoded tag by tag, every frame of each
// tag: Flash puts two or more in one, which FFmpeg's own Speex decoder would cut to the first. The
// samples equal libspeex's decoding of the clip.
TEST_F(FlvExtractionTest, SpeexTracksDecodeEveryFrame) {
    for (const char* name : {"speex-chirp-16000", "speex-pairs-16000"}) {
        SCOPED_TRACE(name);
        const std::string path = folder.file(std::string(name) + ".flv");
        ASSERT_TRUE(writeFile(path, readFile(testDataPath(std::string("codecs/") + name + ".flv"))));
        const Bytes reference = readFile(testDataPath(std::string("codecs/") + name + ".s16le"));
        // Two seconds at 16000 Hz and 2 bytes a sample give 2 × 16000 × 2 = 64000 bytes.
        ASSERT_EQ(reference.size(), 2u * 16000 * 2) << "two seconds";
        // Listing reads the track without converting it, and the rate must already be 16000 here.
        JobResult clip = listFile(path, progress);
        ASSERT_TRUE(clip.succeeded());
        EXPECT_EQ(trackOf(clip).origin.format, SoundFormat::Speex);
        EXPECT_EQ(trackOf(clip).element.sampleRate, 16000) << "the listing tells the real rate";
        clip = convertFile(path, false, progress);
        ASSERT_TRUE(clip.succeeded()) << clip.failure.text;
        EXPECT_EQ(trackOf(clip).element.sampleRate, 16000);
        EXPECT_EQ(trackOf(clip).element.channels, 1);
        EXPECT_EQ(trackOf(clip).element.sampleCount, reference.size() / 2);
        const Bytes wav = readFile(trackOf(clip).element.path);
        // The output must be exactly the 44-byte header plus the reference's bytes.
        ASSERT_EQ(wav.size(), 44 + reference.size());
        EXPECT_TRUE(std::equal(reference.begin(), reference.end(), wav.begin() + 44));
        // The output is removed so that the next fixture's conversion starts with only sources in
        // the folder.
        platform::removeFile(trackOf(clip).element.path);
    }
}

TEST_F(FlvExtractionTest, FilesWithoutUsableAudioFailAndLeaveNothing) {
    // Each case builds its clip in a lambda that is called at once, so the array holds ready
    // builders. The third case's header byte carries the format code that the failure text names
    // as device-specific.
    const struct {
        const char* name;
        FlvBuilder flv;
        const char* error;
        FailureKind kind;
    } cases[] = {
        {"video only", [] { FlvBuilder f; f.video({0x22, 0, 0}).video({0x22, 1, 1}); return f; }(), "the file has no audio",
         FailureKind::NoSound},
        {"empty audio tags only", [] { FlvBuilder f; f.tag(8, {}).tag(8, {}); return f; }(), "the file has no audio",
         FailureKind::NoSound},
        {"device-specific", [] { FlvBuilder f; f.audio(0xF2, {1, 2, 3}); return f; }(),
         "the audio is in a format that cannot be converted (device-specific)", FailureKind::UnsupportedSound},
    };
    for (const auto& c : cases) {
        JobResult clip = convertFile(write(c.flv), true, progress);
        EXPECT_FALSE(clip.succeeded()) << c.name;
        EXPECT_EQ(clip.failure.text, c.error) << c.name;
        EXPECT_EQ(clip.failure.kind, c.kind) << c.name;
        // A failed conversion must leave no file besides the source.
        EXPECT_EQ(outputs(), std::vector<std::string>{}) << c.name;
    }
}

// Offsets and sizes that point past the end never lead outside the loaded data; a truncated
// last tag is dropped, the rest kept.
TEST_F(FlvExtractionTest, HostileOffsetsAndSizes) {
    const std::uint8_t mp3 = soundFormatByte(SoundFormat::Mp3, 2, true, false);
    FlvBuilder farOffset;
    Bytes far = farOffset.bytes();
    // Bytes 5 to 8 of the FLV header hold the big-endian offset of the first tag.
    far[5] = far[6] = far[7] = 0xFF;
    far[8] = 0xF0; // data offset 0xFFFFFFF0: the first tag would lie 4 GiB away
    ASSERT_TRUE(writeFile(folder.file("far.flv"), far));
    JobResult clip = convertFile(folder.file("far.flv"), true, progress);
    EXPECT_FALSE(clip.succeeded());

    FlvBuilder truncated;
    truncated.audio(mp3, mp3Frames()[0]).audio(mp3, mp3Frames()[1]);
    // This audio tag claims 0xFFFFFF bytes but only four bytes follow it, so the tag is dropped
    // and the two frames before it are kept.
    truncated.rawTagHeader(8, 0xFFFFFF).raw({mp3, 0xFF, 0xF3, 0x48});
    clip = convertFile(write(truncated, "cut.flv"), true, progress);
    ASSERT_TRUE(clip.succeeded());
    Bytes expected = mp3Frames()[0];
    appendBytes(expected, mp3Frames()[1]);
    EXPECT_EQ(readFile(trackOf(clip).element.path), expected);

    FlvBuilder shortTail;
    shortTail.audio(mp3, mp3Frames()[0]).raw({8, 0, 0}); // less than a tag header
    clip = convertFile(write(shortTail, "tail.flv"), true, progress);
    ASSERT_TRUE(clip.succeeded());
    EXPECT_EQ(readFile(trackOf(clip).element.path), mp3Frames()[0]);

    // This is a complete 9-byte header with offset 9 and no tags at all.
    ASSERT_TRUE(writeFile(folder.file("nine.flv"), {'F', 'L', 'V', 1, 5, 0, 0, 0, 9}));
    clip = convertFile(folder.file("nine.flv"), true, progress);
    EXPECT_FALSE(clip.succeeded());
    EXPECT_EQ(clip.failure.text, "the file has no audio");
    // There are only four bytes, so not even the header is complete.
    ASSERT_TRUE(writeFile(folder.file("short.flv"), {'F', 'L', 'V', 1}));
    clip = convertFile(folder.file("short.flv"), true, progress);
    EXPECT_FALSE(clip.succeeded());
    EXPECT_EQ(clip.failure.text, "not an FLV file: the file is shorter than the 9-byte FLV header");
}

// A clip larger than the windows it is read through, with tags of many sizes lying across their
// edges, gives the same track whether it is mapped a window at a time or read.
TEST_F(FlvExtractionTest, TagsAcrossWindowEdgesMappedOrRead) {
    const std::uint8_t mp3 = soundFormatByte(SoundFormat::Mp3, 2, true, false);
    FlvBuilder flv;
    Bytes expected;
    // A linear congruential generator with a fixed seed makes the video sizes, and so the window
    // edges the tags cross, the same in every run.
    std::uint32_t state = 7;
    // The file grows to at least 40 MiB, with a video tag of 1000 bytes up to 1000 + 3 MiB − 1
    // before each frame.
    for (std::size_t i = 0; flv.bytes().size() < (40u << 20); ++i) {
        state = state * 1103515245 + 12345;
        flv.video(Bytes(1000 + (state >> 8) % (3u << 20), 0x22));
        const Bytes& frame = mp3Frames()[i % mp3Frames().size()];
        flv.audio(mp3, frame);
        appendBytes(expected, frame);
    }
    const std::string path = write(flv);
    for (const bool read : {false, true}) {
        SCOPED_TRACE(read ? "read" : "mapped");
        // Passing true forces the read path. Mappings are allowed again before any ASSERT, so a
        // failing run cannot leave them refused for later tests.
        platform::refuseMappingsForTesting(read);
        const JobResult clip = convertFile(path, true, progress);
        platform::refuseMappingsForTesting(false);
        ASSERT_TRUE(clip.succeeded()) << clip.failure.text;
        EXPECT_TRUE(readFile(trackOf(clip).element.path) == expected);
        // The output is removed so that the second pass writes clip.mp3 again instead of taking
        // the next free name.
        platform::removeFile(trackOf(clip).element.path);
    }
}

TEST_F(FlvExtractionTest, CancellingAndFullDisksLeaveNothing) {
    FlvBuilder flv;
    // 0.5 s at 22050 Hz is 11025 samples, or 22050 bytes per tag; 20 tags make 441000 bytes, and
    // 441044 with the header.
    const Bytes pcm = littleEndianBytes(tone(300, 0.5, 22050));
    for (int i = 0; i < 20; ++i)
        flv.audio(soundFormatByte(SoundFormat::PcmLittleEndian, 2, true, false), pcm);
    const std::string path = write(flv);
    // Cancelled at the first report, early, and just before the last.
    RecordingProgress counting;
    {
        // A full run with a recording progress counts the reports, and that count sets where the
        // cancelling runs below stop.
        JobResult whole = convertFile(path, true, counting);
        ASSERT_TRUE(whole.succeeded());
        // The output is removed so that outputs() is empty before the cancelled runs are checked.
        ASSERT_TRUE(platform::removeFile(trackOf(whole).element.path));
    }
    const auto reports = static_cast<long>(counting.positions.size());
    ASSERT_GT(reports, 5);
    for (const long cancelAt : {1L, 5L, reports - 1}) {
        // This progress cancels at report number cancelAt, so the runs stop at the first report,
        // at the fifth and at the one before the last.
        RecordingProgress cancelling(cancelAt);
        JobResult clip = convertFile(path, true, cancelling);
        EXPECT_FALSE(clip.succeeded()) << cancelAt;
        EXPECT_EQ(clip.failure.text, "cancelled");
        EXPECT_EQ(outputs(), std::vector<std::string>{}) << cancelAt;
    }
    // The WAV track takes 441044 bytes, the MP3 about a tenth of that: the disk fills anywhere.
    for (const bool toMp3 : {true, false}) {
        for (const std::uint64_t room : {0ull, 100ull, 5'000ull, 30'000ull, 300'000ull, 441'000ull}) {
            // The MP3 target is tried only with rooms up to 30000 bytes, below its size of about a
            // tenth of the WAV's.
            if (toMp3 && room > 30'000)
                continue;
            // Writes fail once room bytes have been written. Failing is stopped right after the
            // call, so the next run starts with writes allowed.
            platform::failWritesAfter(room);
            const JobResult clip = convertFile(path, toMp3, progress);
            platform::stopFailingWrites();
            EXPECT_FALSE(clip.succeeded()) << room;
            // The system's reason, also when the disk fills during the conversion (not a guess).
            EXPECT_EQ(clip.failure.text, "cannot write the sound: No space left on device") << room;
            EXPECT_EQ(clip.failure.kind, FailureKind::WriteFailed) << room;
            EXPECT_EQ(outputs(), std::vector<std::string>{}) << room;
        }
    }
}

TEST_F(FlvExtractionTest, CatalogueDescribesTheTrackWithoutWriting) {
    const std::string path = folder.file("aac.flv");
    std::filesystem::copy_file(testDataPath("flv/aac-5.1-22050.flv"), path);
    // The clip is only listed here, so no file may appear.
    JobResult clip = listFile(path, progress);
    ASSERT_TRUE(clip.succeeded());
    EXPECT_EQ(trackOf(clip).origin.format, SoundFormat::Aac);
    EXPECT_EQ(trackOf(clip).element.sampleRate, 22050) << "from the sequence header, not the tag's 44 kHz";
    EXPECT_EQ(trackOf(clip).element.channels, 6);
    EXPECT_EQ(trackOf(clip).origin.blocks, 14u);
    EXPECT_EQ(outputs(), std::vector<std::string>{});
}

// Every FLV of the fixtures (ours and the shared ones) converts to both targets when its audio is
// in a handled format, and fails cleanly, leaving nothing, when it is not.
TEST_F(FlvExtractionTest, FixturesConvertOrFailCleanly) {
    // Every .flv in both fixture folders is collected, then the shared ones when that folder
    // exists.
    std::vector<std::filesystem::path> files;
    for (const char* folderName : {"flv", "codecs"})
        for (const auto& entry : std::filesystem::directory_iterator(testDataPath(folderName)))
            if (entry.path().extension() == ".flv")
                files.push_back(entry.path());
    if (const auto shared = sharedFixturesFolder())
        for (const auto& entry : std::filesystem::directory_iterator(*shared))
            if (entry.path().extension() == ".flv")
                files.push_back(entry.path());
    const bool withShared = sharedFixturesFolder().has_value();
    int converted = 0;
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        NullProgress quiet;
        const JobResult listing = listFile(file.string(), quiet);
        // A listing may fail only for a file shorter than the 9-byte header.
        ASSERT_TRUE(listing.succeeded() || std::filesystem::file_size(file) < 9);
        const std::uint8_t code = codeOf(trackOf(listing).origin.format);
        // A clip counts as handled when the listing found a sound whose format code is none of
        // those four.
        const bool handled = !listing.sounds.empty() && code != 9 && code != 12 && code != 13 && code != 15; // reserved, device-specific
        for (const bool toMp3 : {true, false}) {
            // Each target runs in a fresh folder on a copy named c.flv, so the expected listing is
            // exactly the copy plus c.mp3 or c.wav.
            TempFolder work;
            const std::string copy = work.file("c.flv");
            std::filesystem::copy_file(file, copy);
            const JobResult clip = convertFile(copy, toMp3, quiet);
            const bool ok = clip.succeeded();
            // Success must match the listing's verdict in both directions: every handled clip
            // converts and every other clip fails.
            EXPECT_EQ(ok, handled) << clip.failure.text;
            std::vector<std::string> expected = {"c.flv"};
            if (ok) {
                ++converted;
                expected.push_back(toMp3 ? "c.mp3" : "c.wav");
                EXPECT_GT(trackOf(clip).element.sampleCount, 0u);
                EXPECT_GT(trackOf(clip).element.sampleRate, 0);
            }
            // On failure only the copy may remain.
            EXPECT_EQ(work.entries(), expected);
        }
    }
    // Our own clips give 34 conversions; the shared ones add more.
    EXPECT_GE(converted, withShared ? 40 : 30);
}

} // namespace
} // namespace tovarel
