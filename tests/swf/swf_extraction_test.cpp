// Converting whole SWF movies: the tag walk, the order and names of the sounds, what each output
// file holds, the transcoding pass, cancellation and failures.
#include "audio/audio_library.h"
#include "core/mp3_frame_header.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/write_failure_seam.h"
#include "swf/swf_image.h"
#include "swf/swf_tag_walker.h"
#include "tests/support/adpcm_encoder.h"
#include "tests/support/audio_files.h"
#include "tests/support/flv_audio_tags.h"
#include "tests/support/memory_limit.h"
#include "tests/support/mp3_frames.h"
#include "tests/support/recording_progress.h"
#include "tests/support/source_runs.h"
#include "tests/support/swf_sound_tags.h"
#include "tests/support/test_files.h"

#include <filesystem>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <gtest/gtest.h>

namespace tovarel {
namespace {

using namespace testing;

constexpr std::uint8_t kRate22k = 2;

std::uint8_t mp3Format(bool stereo = false) { return soundFormatByte(SoundFormat::Mp3, kRate22k, true, stereo); }

// Real MP3 frames: 22050 Hz mono, 576 samples each.
const std::vector<Bytes>& mp3Frames() {
    static const std::vector<Bytes> frames = splitMp3Frames(encodeMp3(melody({60, 64, 67, 72}, 0.25, 22050), 22050, 1, 32));
    return frames;
}

Bytes framesJoined(std::size_t first, std::size_t count) {
    Bytes out;
    for (std::size_t i = first; i < first + count; ++i)
        appendBytes(out, mp3Frames()[i % mp3Frames().size()]);
    return out;
}

// An MP3 stream: head and `blocks` blocks of two frames each.
Bytes mp3Stream(std::size_t blocks, std::size_t firstFrame = 0) {
    Bytes tags = streamHeadTag(mp3Format(), 1152);
    for (std::size_t i = 0; i < blocks; ++i)
        appendBytes(tags, mp3StreamBlockTag(1152, framesJoined(firstFrame + 2 * i, 2)));
    return tags;
}

Bytes mp3Event(std::uint16_t id, std::size_t frames = 3) {
    return defineSoundTag(id, mp3Format(), static_cast<std::uint32_t>(frames * 576), framesJoined(id, frames));
}

Bytes pcmEvent(std::uint16_t id, std::size_t samples) {
    return defineSoundTag(id, soundFormatByte(SoundFormat::PcmLittleEndian, kRate22k, true, false),
                          static_cast<std::uint32_t>(samples), littleEndianBytes(tone(440, samples / 22050.0, 22050)));
}

class SwfExtractionTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(startAudioLibrary(), AudioLibraryStart::Ready); }

    std::string movie(const Bytes& tags, SwfCompression compression = SwfCompression::None, const std::string& name = "movie.swf") {
        SwfBuilder builder;
        builder.add(tags).add(tag(SwfTag::End, {}));
        const std::string path = folder.file(name);
        EXPECT_TRUE(writeFile(path, builder.build(compression)));
        return path;
    }

    std::vector<std::string> names(const JobResult& swf) {
        std::vector<std::string> out;
        for (const SoundElement& element : swf.elements())
            out.emplace_back(platform::fileNamePart(element.path));
        return out;
    }

    // Files in the folder other than the movies.
    std::vector<std::string> outputs() {
        std::vector<std::string> out;
        for (const std::string& name : folder.entries())
            if (!platform::hasExtension(name, ".swf"))
                out.push_back(name);
        return out;
    }

    TempFolder folder;
    ScopedHome home{folder.file("home")};
    RecordingProgress progress;
};

// Heads 1 and 4 on the main timeline, a DefineSound 2, a sprite stream 3: elements 2, 3, 1, 4.
TEST_F(SwfExtractionTest, ElementsComeInTheOrderTheirSoundsEnd) {
    Bytes tags = streamHeadTag(mp3Format(), 1152);
    appendBytes(tags, mp3StreamBlockTag(1152, framesJoined(0, 2)));
    appendBytes(tags, mp3Event(2));
    Bytes sprite = mp3Stream(2, 10);
    appendBytes(sprite, tag(SwfTag::End, {}));
    appendBytes(tags, spriteTag(7, sprite));
    appendBytes(tags, mp3StreamBlockTag(1152, framesJoined(2, 2)));
    appendBytes(tags, mp3Stream(3, 20));
    JobResult swf = convertFile(movie(tags), true, progress);
    ASSERT_TRUE(swf.succeeded());
    EXPECT_EQ(names(swf), (std::vector<std::string>{"movie_002.mp3", "movie_003.mp3", "movie_001.mp3", "movie_004.mp3"}));
    // Each stream file holds only its own blocks' frames, in order.
    EXPECT_EQ(readFile(swf.elements()[2].path), framesJoined(0, 4));
    EXPECT_EQ(readFile(swf.elements()[1].path), framesJoined(10, 4));
    EXPECT_EQ(readFile(swf.elements()[3].path), framesJoined(20, 6));
    EXPECT_EQ(readFile(swf.elements()[0].path), framesJoined(2, 3)) << "an event's MP3 file is its frames";
    EXPECT_EQ(swf.elements()[2].sampleCount, 2304u) << "the blocks' own counts add up";
    EXPECT_EQ(swf.sounds[1].origin.timeline, 7);
}

TEST_F(SwfExtractionTest, StreamHeadsBlocksAndTimelines) {
    const struct {
        const char* name;
        Bytes tags;
        std::vector<std::string> expected;
    } cases[] = {
        {"two heads on one timeline", [] { Bytes t = mp3Stream(2); appendBytes(t, mp3Stream(1, 5)); return t; }(),
         {"movie_001.mp3", "movie_002.mp3"}},
        {"a head without blocks uses up its number", [] {
             Bytes t = streamHeadTag(mp3Format(), 1152);
             appendBytes(t, mp3Event(1));
             appendBytes(t, mp3Event(2));
             return t;
         }(),
         {"movie_002.mp3", "movie_003.mp3"}},
        {"a block before any head is ignored", [] {
             Bytes t = mp3StreamBlockTag(1152, framesJoined(0, 2));
             appendBytes(t, mp3Event(1));
             appendBytes(t, mp3Event(2));
             return t;
         }(),
         {"movie_001.mp3", "movie_002.mp3"}},
        {"End in a sprite ends only the sprite", [] {
             Bytes inner = mp3Stream(1);
             appendBytes(inner, tag(SwfTag::End, {}));
             appendBytes(inner, mp3Event(9)); // after the sprite's End: never read
             Bytes t = spriteTag(3, inner);
             appendBytes(t, mp3Event(1));
             return t;
         }(),
         {"movie_001.mp3", "movie_002.mp3"}},
        {"a tag running past its sprite ends the sprite", [] {
             Bytes inner = mp3Event(4);
             appendBytes(inner, tagHeader(1, 500)); // claims 500 bytes the sprite does not have
             Bytes t = spriteTag(3, inner);
             appendBytes(t, mp3Event(1));
             return t;
         }(),
         {"movie_001.mp3", "movie_002.mp3"}},
        {"long-form headers on handled and unhandled tags", [] {
             Bytes t = tag(9, {1, 2, 3}, true);
             appendBytes(t, tag(SwfTag::DefineSound, [] {
                                 Bytes body;
                                 appendU16(body, 1);
                                 body.push_back(mp3Format());
                                 appendU32(body, 1152);
                                 appendU16(body, 0);
                                 appendBytes(body, framesJoined(0, 2));
                                 return body;
                             }(), true));
             appendBytes(t, tag(80, Bytes(70, 0xAA))); // a type above 45, long form by size
             appendBytes(t, mp3Event(2));
             return t;
         }(),
         {"movie_001.mp3", "movie_002.mp3"}},
        {"tags too short for their fields are skipped", [] {
             Bytes t = tag(SwfTag::DefineSound, {1, 0, 0x2A, 0, 0, 0});       // 6 of 7 bytes
             appendBytes(t, tag(SwfTag::DefineSound, {1, 0, 0x2A, 0, 0, 0, 0, 0})); // MP3: 8 of 9
             appendBytes(t, tag(SwfTag::SoundStreamHead2, {0x0A, 0x2A, 0}));     // 3 of 4
             appendBytes(t, tag(SwfTag::SoundStreamBlock, {1, 2, 3}));
             appendBytes(t, mp3Event(1));
             return t;
         }(),
         {"movie.mp3"}}, // the one sound left loses its number
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder caseFolder;
        SwfBuilder builder;
        builder.add(c.tags).add(tag(SwfTag::End, {}));
        const std::string path = caseFolder.file("movie.swf");
        ASSERT_TRUE(writeFile(path, builder.build(SwfCompression::None)));
        JobResult swf = convertFile(path, true, progress);
        ASSERT_TRUE(swf.succeeded());
        EXPECT_EQ(names(swf), c.expected);
        std::vector<std::string> onDisk = caseFolder.entries();
        std::erase(onDisk, "movie.swf");
        std::vector<std::string> expected = c.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(onDisk, expected) << "nothing else is left on disk";
    }
}

TEST_F(SwfExtractionTest, NumberingSkipsExistingFilesAndTheLoneSoundLosesItsNumber) {
    ASSERT_TRUE(writeFile(folder.file("movie_001.mp3"), {1}));
    ASSERT_TRUE(writeFile(folder.file("movie_002.mp3"), {2}));
    JobResult swf;
    Bytes two = mp3Event(1);
    appendBytes(two, mp3Event(2));
    swf = convertFile(movie(two), true, progress);
    ASSERT_TRUE(swf.succeeded());
    EXPECT_EQ(names(swf), (std::vector<std::string>{"movie_003.mp3", "movie_004.mp3"}));
    EXPECT_EQ(readFile(folder.file("movie_001.mp3")), Bytes{1});

    TempFolder lone;
    SwfBuilder builder;
    builder.add(mp3Event(1)).add(tag(SwfTag::End, {}));
    ASSERT_TRUE(writeFile(lone.file("solo.swf"), builder.build(SwfCompression::Zlib)));
    swf = convertFile(lone.file("solo.swf"), true, progress);
    ASSERT_TRUE(swf.succeeded());
    EXPECT_EQ(names(swf), std::vector<std::string>{"solo.mp3"});
    swf = convertFile(lone.file("solo.swf"), true, progress);
    ASSERT_TRUE(swf.succeeded()) << "again: solo.mp3 now exists";
    EXPECT_EQ(names(swf), std::vector<std::string>{"solo_001.mp3"});
    EXPECT_EQ(readFile(lone.file("solo.mp3")), framesJoined(1, 3)) << "the existing file is untouched";

    // Names are claimed in the order the sounds are met, whether a sound is encoded or copied: a
    // second conversion of an ADPCM sound then an MP3 sound numbers them on, in that order.
    TempFolder mixed;
    SwfBuilder both;
    both.add(defineSoundTag(1, soundFormatByte(SoundFormat::Adpcm, kRate22k, true, false), 11025,
                            encodeSwfAdpcm(chime(500, 0.5, 22050), 1, 4, true).bytes));
    both.add(mp3Event(2)).add(tag(SwfTag::End, {}));
    ASSERT_TRUE(writeFile(mixed.file("game.swf"), both.build(SwfCompression::None)));
    for (const auto& expected : {std::vector<std::string>{"game_001.mp3", "game_002.mp3"},
                                 std::vector<std::string>{"game_003.mp3", "game_004.mp3"}}) {
        swf = convertFile(mixed.file("game.swf"), true, progress);
        ASSERT_TRUE(swf.succeeded());
        EXPECT_EQ(names(swf), expected);
        EXPECT_EQ(readFile(swf.elements()[1].path), framesJoined(2, 3)) << "the copied sound is the second";
    }
}

// What each format's output holds: MP3 frames and PCM bytes exactly as stored, ADPCM and
// Nellymoser decoded into WAV files with the right header.
TEST_F(SwfExtractionTest, OutputsHoldExactlyWhatTheTagsStore) {
    const Bytes pcm = littleEndianBytes(chime(500, 0.2, 22050));
    Bytes tags = defineSoundTag(1, soundFormatByte(SoundFormat::PcmLittleEndian, kRate22k, true, false), 4410, pcm);
    const Bytes pcmBlock1(pcm.begin(), pcm.begin() + 2000), pcmBlock2(pcm.begin() + 2000, pcm.begin() + 4000);
    appendBytes(tags, streamHeadTag(soundFormatByte(SoundFormat::PcmNative, kRate22k, true, false), 1000));
    appendBytes(tags, streamBlockTag(pcmBlock1));
    appendBytes(tags, streamBlockTag(pcmBlock2));
    JobResult swf = convertFile(movie(tags), false, progress);
    ASSERT_TRUE(swf.succeeded());
    ASSERT_EQ(swf.elements().size(), 2u);
    const Bytes event = readFile(swf.elements()[0].path);
    EXPECT_EQ(Bytes(event.begin() + 44, event.end()), pcm);
    const Bytes stream = readFile(swf.elements()[1].path);
    Bytes joined = pcmBlock1;
    appendBytes(joined, pcmBlock2);
    EXPECT_EQ(Bytes(stream.begin() + 44, stream.end()), joined);
    EXPECT_EQ(swf.elements()[1].sampleCount, 2000u) << "per-block count times blocks";
    // WAV sizes patched: file size - 8 at 4, file size - 44 at 40.
    EXPECT_EQ(event[4] | (event[5] << 8) | (event[6] << 16), static_cast<int>(event.size() - 8));
    EXPECT_EQ(event[40] | (event[41] << 8) | (event[42] << 16), static_cast<int>(event.size() - 44));
}

TEST_F(SwfExtractionTest, AdpcmAndNellymoserAreDecoded) {
    const Samples signal = melody({60, 67}, 0.1, 11025);
    const auto adpcm = encodeSwfAdpcm(signal, 1, 4, true);
    // Nellymoser: three FFmpeg-encoded 64-byte blocks of an 8 kHz stream.
    const auto nellyTags = flvAudioTags(readFile(testDataPath("codecs/nelly-tone-8000.flv")));
    Bytes nelly;
    for (const auto& t : nellyTags)
        appendBytes(nelly, t.payload);
    nelly.resize(64 * 3);

    Bytes tags = defineSoundTag(1, soundFormatByte(SoundFormat::Adpcm, 1, true, false), static_cast<std::uint32_t>(signal.size()), adpcm.bytes);
    // A Nellymoser stream whose head claims stereo 8-bit: written as mono 16-bit all the same.
    appendBytes(tags, streamHeadTag(soundFormatByte(SoundFormat::Nellymoser8k, 0, false, true), 256));
    for (int block = 0; block < 3; ++block)
        appendBytes(tags, streamBlockTag(Bytes(nelly.begin() + block * 64, nelly.begin() + block * 64 + 64)));
    JobResult swf = convertFile(movie(tags), false, progress);
    ASSERT_TRUE(swf.succeeded());
    ASSERT_EQ(swf.elements().size(), 2u);

    const Bytes adpcmWav = readFile(swf.elements()[0].path);
    const Samples decoded = samplesFromBytes(Bytes(adpcmWav.begin() + 44, adpcmWav.end()));
    ASSERT_EQ(decoded.size(), adpcm.expected.size());
    for (std::size_t i = 0; i < decoded.size(); ++i)
        ASSERT_EQ(decoded[i], adpcm.expected[i]) << i;

    const SoundElement stream = swf.elements()[1];
    EXPECT_EQ(stream.channels, 1);
    EXPECT_EQ(stream.bitsPerSample, 16);
    EXPECT_EQ(stream.sampleRate, 8000u);
    EXPECT_EQ(stream.sampleCount, 768u);
    const Bytes nellyWav = readFile(stream.path);
    EXPECT_EQ(nellyWav.size(), 44u + 768 * 2);
    EXPECT_EQ(nellyWav[22], 1) << "mono header";
    EXPECT_EQ(nellyWav[34], 16) << "16-bit header";
}

// Target MP3: PCM and Nellymoser sounds are written as WAV, encoded to the next free MP3 name, and
// the WAV files removed; target WAV: MP3 sounds are decoded to 16-bit WAV.
TEST_F(SwfExtractionTest, TheTranscodingPassBringsEverySoundToTheTarget) {
    Bytes tags = pcmEvent(1, 8000);
    appendBytes(tags, mp3Event(2));
    JobResult swf = convertFile(movie(tags), true, progress);
    ASSERT_TRUE(swf.succeeded());
    EXPECT_EQ(names(swf), (std::vector<std::string>{"movie_001.mp3", "movie_002.mp3"}));
    EXPECT_EQ(outputs(), (std::vector<std::string>{"movie_001.mp3", "movie_002.mp3"})) << "the WAV is gone";
    EXPECT_EQ(swf.elements()[0].sampleRate, 22050u) << "the encoder's rate";
    EXPECT_EQ(swf.elements()[0].isMp3, 1);
    EXPECT_EQ(progress.statuses.front(), "Loading SWF...");
    EXPECT_EQ(progress.captions.front(), "Decoding SWF...");
    EXPECT_NE(std::find(progress.captions.begin(), progress.captions.end(), "Converting to MP3..."), progress.captions.end());

    TempFolder other;
    SwfBuilder builder;
    builder.add(mp3Event(1)).add(tag(SwfTag::End, {}));
    ASSERT_TRUE(writeFile(other.file("m.swf"), builder.build(SwfCompression::None)));
    swf = convertFile(other.file("m.swf"), false, progress);
    ASSERT_TRUE(swf.succeeded());
    ASSERT_EQ(swf.elements().size(), 1u);
    EXPECT_EQ(names(swf), std::vector<std::string>{"m.wav"});
    EXPECT_EQ(swf.elements()[0].bitsPerSample, 16);
    EXPECT_EQ(swf.elements()[0].isMp3, 0);
    EXPECT_EQ(other.entries(), (std::vector<std::string>{"m.swf", "m.wav"}));
}

// A Nellymoser event sound at 8000 Hz: three FFmpeg-encoded 64-byte blocks of 256 samples.
Bytes nellymoser8k() {
    Bytes nelly;
    for (const auto& t : flvAudioTags(readFile(testDataPath("codecs/nelly-tone-8000.flv"))))
        appendBytes(nelly, t.payload);
    nelly.resize(64 * 3);
    return defineSoundTag(1, soundFormatByte(SoundFormat::Nellymoser8k, 0, true, false), 3 * 256, nelly);
}

// Every produced sound tells the length of its own file, so that count / rate is what plays:
// a rate that changes on the way to MP3, an MP3 tag that counts fewer samples than its frames,
// MP3 decoded to WAV, and an MP3 made from 8-bit samples (which is 16-bit like every MP3).
TEST_F(SwfExtractionTest, EveryProducedSoundHasTheLengthOfItsFile) {
    const auto pcm = [](std::uint16_t id, std::uint8_t rateCode, std::uint32_t rate, bool sixteenBit, double seconds) {
        const Samples samples = tone(440, seconds, rate);
        Bytes data = littleEndianBytes(samples);
        if (!sixteenBit) { // unsigned 8-bit: the high byte of each sample, moved by 128
            Bytes eight;
            for (std::size_t i = 1; i < data.size(); i += 2)
                eight.push_back(static_cast<std::uint8_t>(data[i] + 128));
            data = eight;
        }
        return defineSoundTag(id, soundFormatByte(SoundFormat::PcmLittleEndian, rateCode, sixteenBit, false),
                              static_cast<std::uint32_t>(samples.size()), data);
    };
    const struct {
        const char* what;
        Bytes tags;
        bool toMp3;
        double atLeastSeconds; // what the sound holds
    } cases[] = {
        {"5512 Hz PCM to MP3", pcm(1, 0, 5512, true, 1.04), true, 1.04},
        {"8-bit PCM to MP3", pcm(1, 2, 22050, false, 0.5), true, 0.5},
        {"8000 Hz Nellymoser to MP3", nellymoser8k(), true, 3 * 256 / 8000.0},
        // Six frames of 576 samples under a tag that counts one frame's worth.
        {"an MP3 tag that counts too few", defineSoundTag(1, mp3Format(), 576, framesJoined(0, 6)), true, 6 * 576 / 22050.0},
        {"MP3 decoded to WAV", defineSoundTag(1, mp3Format(), 576, framesJoined(0, 6)), false, 6 * 576 / 22050.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder work;
        SwfBuilder builder;
        builder.add(c.tags).add(tag(SwfTag::End, {}));
        ASSERT_TRUE(writeFile(work.file("m.swf"), builder.build(SwfCompression::None)));
        JobResult swf = convertFile(work.file("m.swf"), c.toMp3, progress);
        ASSERT_TRUE(swf.succeeded());
        ASSERT_EQ(swf.elements().size(), 1u);
        const SoundElement sound = swf.elements().front();
        const Bytes file = readFile(sound.path);
        if (c.toMp3) {
            // The file's length, counted frame by frame: what a player plays.
            const std::vector<Bytes> frames = splitMp3Frames(file);
            ASSERT_FALSE(frames.empty());
            const auto first = parseMp3FrameHeader(frames.front().data(), frames.front().size());
            ASSERT_TRUE(first);
            EXPECT_EQ(sound.sampleRate, first->sampleRate);
            EXPECT_EQ(sound.sampleCount, frames.size() * first->samplesPerFrame);
            EXPECT_EQ(sound.bitsPerSample, 16);
        } else {
            const auto frameBytes = static_cast<std::size_t>(sound.channels) * sound.bitsPerSample / 8;
            ASSERT_GT(file.size(), 44u);
            EXPECT_EQ(sound.sampleCount, (file.size() - 44) / frameBytes);
        }
        EXPECT_GE(double(sound.sampleCount) / sound.sampleRate, c.atLeastSeconds - 1e-9);
    }
}

// A movie whose tag says 11025 Hz over 16000 Hz frames: the frames' own values count.
TEST_F(SwfExtractionTest, Mp3RateAndChannelsComeFromTheFrames) {
    const Bytes frames = encodeMp3(interleave(tone(300, 0.3, 16000), tone(500, 0.3, 16000)), 16000, 2, 48);
    Bytes tags = defineSoundTag(1, soundFormatByte(SoundFormat::Mp3, 1, true, false), 4800, frames);
    Bytes junk = {0x00, 0xFF, 0xFB}; // bytes before the first frame: not taken for a header
    appendBytes(junk, frames);
    appendBytes(tags, streamHeadTag(soundFormatByte(SoundFormat::Mp3, 1, true, false), 576));
    appendBytes(tags, mp3StreamBlockTag(0, {}));
    appendBytes(tags, mp3StreamBlockTag(4800, junk));
    JobResult swf = listFile(movie(tags), progress);
    ASSERT_TRUE(swf.succeeded());
    ASSERT_EQ(swf.elements().size(), 2u);
    for (const SoundElement& element : swf.elements()) {
        EXPECT_EQ(element.sampleRate, 16000u);
        EXPECT_EQ(element.channels, 2);
    }
}

// Cancelling while the second of three sounds is converted removes every file of the movie, the
// first sound's finished one too; cancelling during the tag walk leaves nothing either.
TEST_F(SwfExtractionTest, CancellingDuringTheSecondOfThreeSoundsRemovesEverything) {
    Bytes tags = pcmEvent(1, 22050);
    appendBytes(tags, pcmEvent(2, 22050));
    appendBytes(tags, pcmEvent(3, 22050));
    const std::string path = movie(tags);
    // A full run tells where the second sound is converted: the middle third of the last phase.
    RecordingProgress counting;
    JobResult swf = convertFile(path, true, counting);
    ASSERT_TRUE(swf.succeeded());
    for (const SoundElement& element : swf.elements())
        ASSERT_TRUE(platform::removeFile(element.path));
    ASSERT_EQ(counting.captions.back(), "Converting to MP3...");
    const std::size_t writing = counting.captions.size() - 1;
    const std::uint64_t third = counting.totals.back() / 3;
    std::size_t second = 0;
    for (std::size_t i = 0; i < counting.positions.size() && second == 0; ++i) {
        if (counting.positionPhases[i] == writing && counting.positions[i] > third && counting.positions[i] < 2 * third)
            second = i + 1;
    }
    ASSERT_GT(second, 0u) << "a position is reported while the second sound is converted";
    RecordingProgress cancelling(static_cast<long>(second));
    swf = convertFile(path, true, cancelling);
    EXPECT_FALSE(swf.succeeded());
    EXPECT_TRUE(swf.elements().empty());
    EXPECT_EQ(swf.failure.text, "cancelled");
    EXPECT_EQ(outputs(), std::vector<std::string>{}) << "every file of this movie is removed";

    RecordingProgress walkCancel(2); // during the tag walk
    swf = convertFile(path, true, walkCancel);
    EXPECT_FALSE(swf.succeeded());
    EXPECT_EQ(outputs(), std::vector<std::string>{});
}

// The walk reports its place in the image, the writing its place in the sounds' data: each phase
// moves forward to its total, and every report runs the pump.
TEST_F(SwfExtractionTest, ProgressFollowsTheImageThenTheSoundsAndEveryReportIsPumped) {
    Bytes tags;
    for (std::uint16_t id = 1; id <= 5; ++id)
        appendBytes(tags, mp3Event(id));
    appendBytes(tags, pcmEvent(6, 40000));
    const std::string path = movie(tags, SwfCompression::Zlib);
    SwfImage image;
    ASSERT_TRUE(image.load(path, false));
    JobResult swf = convertFile(path, true, progress);
    ASSERT_TRUE(swf.succeeded());
    ASSERT_EQ(progress.captions, (std::vector<std::string>{"Decoding SWF...", "Converting to MP3..."}));
    EXPECT_EQ(progress.totals.front(), image.length());
    for (std::size_t phase = 0; phase < progress.captions.size(); ++phase) {
        std::vector<std::uint64_t> positions;
        for (std::size_t i = 0; i < progress.positions.size(); ++i) {
            if (progress.positionPhases[i] == phase)
                positions.push_back(progress.positions[i]);
        }
        ASSERT_FALSE(positions.empty()) << phase;
        EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end())) << phase;
        EXPECT_EQ(positions.back(), progress.totals[phase]) << phase;
    }
    EXPECT_GE(progress.pumps, static_cast<int>(progress.positions.size() + progress.statuses.size() + progress.captions.size()));
    EXPECT_EQ(progress.phaseResets, 1);
}

// A full disk fails the whole conversion: nothing of it stays, it is not reported as a success,
// wherever the disk fills up.
TEST_F(SwfExtractionTest, WriteFailuresFailTheConversionAndLeaveNothing) {
    Bytes tags = mp3Event(1, 40);
    appendBytes(tags, pcmEvent(2, 20000));
    appendBytes(tags, mp3Stream(20));
    const std::string path = movie(tags);
    for (const bool toMp3 : {true, false}) {
        // What a conversion writes when the disk has room.
        const std::uint64_t written = platform::bytesWrittenBy([&] {
            const JobResult whole = convertFile(path, toMp3, progress);
            ASSERT_TRUE(whole.succeeded());
            for (const SoundElement& element : whole.elements())
                ASSERT_TRUE(platform::removeFile(element.path));
        });
        for (const std::uint64_t room : {std::uint64_t{0}, std::uint64_t{500}, written / 4, written / 2, written - 1}) {
            SCOPED_TRACE(std::to_string(room) + " of " + std::to_string(written) + (toMp3 ? " mp3" : " wav"));
            platform::failWritesAfter(room);
            const JobResult swf = convertFile(path, toMp3, progress);
            platform::stopFailingWrites();
            EXPECT_FALSE(swf.succeeded());
            EXPECT_TRUE(swf.elements().empty());
            EXPECT_NE(swf.failure.text.find("cannot write"), std::string::npos) << swf.failure.text;
            EXPECT_EQ(outputs(), std::vector<std::string>{});
        }
    }
}

// Flash never nests sprites; a movie nesting them thousands deep is walked to a bound, safely.
TEST_F(SwfExtractionTest, DeeplyNestedSpritesAreBoundedNotRecursedWithoutEnd) {
    Bytes inner = mp3Event(1);
    for (int depth = 0; depth < 3000; ++depth)
        inner = spriteTag(static_cast<std::uint16_t>(depth + 2), inner);
    Bytes tags = inner;
    appendBytes(tags, mp3Event(2));
    JobResult swf = convertFile(movie(tags), true, progress);
    ASSERT_TRUE(swf.succeeded());
    EXPECT_EQ(names(swf), std::vector<std::string>{"movie.mp3"}) << "the sound beyond the bound is not reached";
}

TEST_F(SwfExtractionTest, OutputFolderGivenByTheCaller) {
    RunSettings settings;
    settings.outputFolder = folder.file("out/nested");
    const JobResult swf = convertFile(movie(mp3Event(1)), settings, progress);
    ASSERT_TRUE(swf.succeeded());
    EXPECT_EQ(swf.elements().at(0).path, folder.file("out/nested/movie.mp3"));
}

TEST_F(SwfExtractionTest, UnreadableMoviesFailWithTheirReason) {
    ASSERT_TRUE(writeFile(folder.file("text.swf"), {'t', 'e', 'x', 't', ' ', 'f', 'i', 'l', 'e'}));
    JobResult swf = convertFile(folder.file("text.swf"), true, progress);
    EXPECT_FALSE(swf.succeeded());
    EXPECT_EQ(swf.failure.text, "not an SWF movie: the file does not start with FWS, CWS or ZWS");
    EXPECT_EQ(outputs(), std::vector<std::string>{});
}

// Every movie of the shared fixtures converts to both targets or fails cleanly, leaves only its
// listed files, and the listing of `catalogue` is what `extract` produces.
TEST_F(SwfExtractionTest, SharedFixturesConvertAndListAlike) {
    const auto fixtures = sharedFixturesFolder();
    if (!fixtures)
        GTEST_SKIP() << "../shared/fixtures is not present in this checkout";
    int converted = 0;
    for (const auto& entry : std::filesystem::directory_iterator(*fixtures)) {
        if (entry.path().extension() != ".swf")
            continue;
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        for (const bool toMp3 : {true, false}) {
            TempFolder work;
            const std::string copy = work.file("m.swf");
            std::filesystem::copy_file(entry.path(), copy);
            NullProgress quiet;
            const JobResult listing = listFile(copy, quiet);
            const JobResult conversion = convertFile(copy, toMp3, quiet);
            const bool listed = listing.succeeded();
            const bool ok = conversion.succeeded();
            // A movie whose every sound is skipped lists them, and its conversion fails naming them.
            const bool allSkipped = listed && listing.elements().empty() && !listing.skipped.empty();
            ASSERT_EQ(listed && !allSkipped, ok);
            EXPECT_EQ(listing.skipped, conversion.skipped);
            std::vector<std::string> expected = {"m.swf"};
            if (!ok) {
                EXPECT_FALSE(conversion.failure.text.empty());
            } else {
                ++converted;
                ASSERT_EQ(listing.elements().size(), conversion.elements().size());
                for (std::size_t i = 0; i < listing.elements().size(); ++i) {
                    const SoundElement listed1 = listing.elements()[i];
                    const SoundElement made = conversion.elements()[i];
                    EXPECT_EQ(listed1.channels, made.channels);
                    if (listed1.isMp3 == made.isMp3 || !made.written) {
                        EXPECT_EQ(listed1.sampleCount, made.sampleCount);
                    } else if (made.isMp3) {
                        // Encoded to MP3: the file's own length, whole frames that hold the sound and
                        // the encoder's delay and padding (at most a few frames more).
                        const double listedSeconds = double(listed1.sampleCount) / listed1.sampleRate;
                        const double madeSeconds = double(made.sampleCount) / made.sampleRate;
                        EXPECT_GE(madeSeconds, listedSeconds);
                        EXPECT_LE(madeSeconds, listedSeconds + 4 * 1152.0 / made.sampleRate);
                    } else {
                        EXPECT_EQ(made.sampleCount, listed1.sampleCount) << "MP3 decoded to WAV keeps every frame's samples";
                    }
                    if (made.written)
                        expected.emplace_back(platform::fileNamePart(made.path));
                }
            }
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(work.entries(), expected);
        }
    }
    EXPECT_GE(converted, 40);
}

// Every sound the movie holds is written or reported with its reason, in the order met, by the
// conversion and the listing alike; sounds around the skipped ones keep their numbers.
TEST_F(SwfExtractionTest, EverySkippedSoundIsReportedWithItsReason) {
    const std::uint8_t deviceSpecific = soundFormatByte(SoundFormat::DeviceSpecific, 0, true, false);
    Bytes sprite = streamHeadTag(deviceSpecific, 100);
    appendBytes(sprite, tag(SwfTag::SoundStreamBlock, Bytes(40, 1)));
    appendBytes(sprite, tag(SwfTag::SoundStreamBlock, Bytes(40, 2)));
    appendBytes(sprite, tag(SwfTag::End, {}));
    Bytes tags = tag(SwfTag::SoundStreamBlock, Bytes(30, 3)); // before any head
    appendBytes(tags, defineSoundTag(3, deviceSpecific, 100, Bytes(50, 4)));
    appendBytes(tags, tag(SwfTag::DefineSound, {7, 0, 0x26, 1}));          // ends inside its fields
    appendBytes(tags, tag(SwfTag::DefineSound, {8, 0, mp3Format(), 0x40, 2, 0, 0, 0})); // MP3 without its seek field
    appendBytes(tags, pcmEvent(9, 2205));
    appendBytes(tags, spriteTag(12, sprite));
    appendBytes(tags, tag(SwfTag::SoundStreamHead, {0, 0x26}));               // a head of 2 bytes
    // A 16-bit stereo stream whose blocks hold 3 bytes each: less than one sample, nothing to hear.
    Bytes tiny = streamHeadTag(soundFormatByte(SoundFormat::PcmLittleEndian, kRate22k, true, true), 1);
    appendBytes(tiny, tag(SwfTag::SoundStreamBlock, {1, 2, 3}));
    appendBytes(tiny, tag(SwfTag::SoundStreamBlock, {4, 5, 6}));
    appendBytes(tiny, tag(SwfTag::End, {}));
    appendBytes(tags, spriteTag(14, tiny));
    const std::string path = movie(tags);
    const std::vector<SkippedSound> expected = {
        {SoundRole::Event, 3, 0, SoundFormat::DeviceSpecific, SkipReason::UnsupportedFormat, 0},
        {SoundRole::Event, 7, 0, std::nullopt, SkipReason::ShorterThanFields, 0},
        {SoundRole::Event, 8, 0, SoundFormat::Mp3, SkipReason::ShorterThanFields, 0},
        {SoundRole::Stream, 0, 12, SoundFormat::DeviceSpecific, SkipReason::UnsupportedFormat, 0},
        {SoundRole::Stream, 0, 0, std::nullopt, SkipReason::ShorterThanFields, 0},
        {SoundRole::Stream, 0, 14, SoundFormat::PcmLittleEndian, SkipReason::ShorterThanOneSample, 0},
        {SoundRole::Stream, 0, 0, std::nullopt, SkipReason::BlocksWithoutHead, 0},
    };
    JobResult swf = convertFile(path, false, progress);
    ASSERT_TRUE(swf.succeeded());
    EXPECT_EQ(names(swf), std::vector<std::string>{"movie.wav"});
    EXPECT_EQ(swf.skipped, expected);
    swf = listFile(path, progress);
    ASSERT_TRUE(swf.succeeded());
    EXPECT_EQ(swf.skipped, expected);
    EXPECT_EQ(skippedSummary(swf.skipped),
              "7 sounds skipped: format 15 (device-specific) in DefineSound 3; DefineSound 7 shorter than its fields; "
              "DefineSound 8 shorter than its fields; format 15 (device-specific) in stream of sprite 12; "
              "stream head of the main timeline shorter than its fields; stream of sprite 14: shorter than one sample; "
              "blocks without a stream head in the main timeline");
}

// A sound whose file cannot be created (here: no descriptor left) is reported with the system's
// reason, and the walk goes on to the next sound.
TEST_F(SwfExtractionTest, ASoundWhoseFileCannotBeCreatedIsReported) {
    if (addressSanitizerActive())
        GTEST_SKIP() << "the sanitizers' runtime opens files of its own while it checks, and finds none left";
    Bytes tags = pcmEvent(1, 2205);
    appendBytes(tags, pcmEvent(2, 2205));
    const std::string path = movie(tags);
    // Once the walk starts, no new file can be opened.
    class NoMoreFiles final : public Progress {
    public:
        ~NoMoreFiles() override { restore(); }
        void showStatus(std::string_view) override {}
        void showPhaseReset() override {}
        void showPhase(std::uint64_t, std::string_view) override {
            if (limited_)
                return; // a later phase: the limit stands
            ::getrlimit(RLIMIT_NOFILE, &saved_);
            const int lowest = ::open("/dev/null", O_RDONLY); // the lowest free descriptor
            ::close(lowest);
            rlimit limit = saved_;
            limit.rlim_cur = static_cast<rlim_t>(lowest);
            limited_ = ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
        }
        void showPosition(std::uint64_t) override {}
        bool cancelled() const override { return false; }
        void pump() override {}
        void restore() {
            if (limited_)
                ::setrlimit(RLIMIT_NOFILE, &saved_);
            limited_ = false;
        }

    private:
        rlimit saved_{};
        bool limited_ = false;
    } noMoreFiles;
    const JobResult swf = convertFile(path, false, noMoreFiles);
    noMoreFiles.restore();
    // Every sound skipped: the movie did not convert, and says why.
    EXPECT_FALSE(swf.succeeded());
    EXPECT_EQ(swf.failure.kind, FailureKind::CannotCreateOutput);
    EXPECT_EQ(swf.failure.text, "no sound could be converted: 2 sounds skipped: DefineSound 1: its file cannot be "
                                 "created: Too many open files; DefineSound 2: its file cannot be created: Too many "
                                 "open files");
    EXPECT_TRUE(swf.elements().empty());
    ASSERT_EQ(swf.skipped.size(), 2u);
    EXPECT_EQ(outputs(), std::vector<std::string>{});
}

// Every event sound a movie holds is produced or reported: over the real movies, the DefineSound
// tags the walk meets equal the event sounds listed plus those skipped.
TEST_F(SwfExtractionTest, EveryDefineSoundOfTheRealMoviesIsProducedOrSkipped) {
    class CountingHandler final : public SwfSoundTagHandler {
    public:
        void defineSound(std::span<const std::uint8_t>) override { ++events; }
        void streamHead(std::span<const std::uint8_t>) override {}
        void streamBlock(std::span<const std::uint8_t>) override {}
        void enterSprite(std::uint16_t) override {}
        void leaveSprite() override {}
        bool stopped() const override { return false; }
        std::size_t events = 0;
    };
    std::vector<std::filesystem::path> movies;
    for (const std::string& folderPath : {testDataPath("codecs"), testDataPath("hostile"), std::string(TOVAREL_SOURCE_DIR) + "/examples"})
        for (const auto& entry : std::filesystem::directory_iterator(folderPath))
            if (entry.path().extension() == ".swf")
                movies.push_back(entry.path());
    if (const auto shared = sharedFixturesFolder())
        for (const auto& entry : std::filesystem::directory_iterator(*shared))
            if (entry.path().extension() == ".swf")
                movies.push_back(entry.path());
    std::size_t withEvents = 0;
    for (const auto& path : movies) {
        SCOPED_TRACE(path.filename().string());
        SwfImage image;
        if (!image.load(path.string(), false))
            continue;
        CountingHandler counter;
        NullProgress quiet;
        walkSwfTags(image, counter, quiet);
        const JobResult listing = listFile(path.string(), quiet);
        ASSERT_TRUE(listing.succeeded());
        std::size_t listed = 0;
        for (const ProducedSound& sound : listing.sounds)
            listed += sound.origin.role == SoundRole::Event ? 1 : 0;
        std::size_t skipped = 0;
        for (const SkippedSound& sound : listing.skipped)
            skipped += sound.role == SoundRole::Event ? 1 : 0;
        EXPECT_EQ(listed + skipped, counter.events);
        withEvents += counter.events > 0 ? 1 : 0;
    }
    EXPECT_GT(withEvents, 0u);
}

} // namespace
} // namespace tovarel
