// --tags: every file of every type says where it came from, as FFmpeg reads it back; the sound in
// it is untouched, and without the option no file carries a tag.
#include "audio/audio_library.h"
#include "core/sound_tags.h"
#include "tests/support/ffmpeg_tools.h"
#include "tests/support/mp3_frames.h"
#include "tests/support/source_runs.h"
#include "tests/support/swf_sound_tags.h"
#include "tests/support/test_files.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace tovarel {
namespace {

using namespace testing;

// soundTagsOf takes the origin, the source's file name, a track number and the exported names by
// id. The rows show the title taken from that map when the sound's id is in it, and "Sound <id>"
// otherwise. Streams are named by their sprite, with 0 standing for the main timeline, and a track
// is "Audio track".
TEST(SoundTagsTest, TitleAlbumTrackAndComment) {
    // Only id 7 has a name, so sound 8 falls back to its number.
    const std::map<std::uint16_t, std::string> names = {{7, "Music"}};
    const struct {
        SoundOrigin origin;
        const char* title;
        const char* comment;
    } cases[] = {
        {{SoundRole::Event, 7, 0, SoundFormat::Mp3, 0, 0}, "Music", "From game.swf, sound 7"},
        {{SoundRole::Event, 8, 3, SoundFormat::Adpcm, 0, 0}, "Sound 8", "From game.swf, sound 8"},
        {{SoundRole::Stream, 0, 0, SoundFormat::Mp3, 9, 0}, "Stream of the main timeline", "From game.swf, the stream of its main timeline"},
        {{SoundRole::Stream, 0, 5, SoundFormat::Mp3, 9, 0}, "Stream in sprite 5", "From game.swf, the stream in sprite 5"},
        {{SoundRole::Track, 0, 0, SoundFormat::Aac, 9, 0}, "Audio track", "From game.swf, its audio track"},
    };
    for (const auto& c : cases) {
        // Every row passes the same file name and track 4, so the album and track in the expected
        // tags come from these arguments, not from the origin.
        const SoundTags tags = soundTagsOf(c.origin, "game.swf", 4, names);
        EXPECT_EQ(tags, (SoundTags{c.title, "game.swf", 4, c.comment}));
    }
}

// The tag `key` of the file, where FFmpeg shows it: the file's, or (Ogg) its stream's.
std::string tagOf(const std::string& path, const std::string& key) {
    // When FFmpeg shows no value at the format level, the stream's tags are tried. An empty result
    // from both is how a missing tag shows, and the check on untagged files relies on that.
    std::string value = ffprobeValue(path, "format_tags=" + key);
    return value.empty() ? ffprobeValue(path, "stream_tags=" + key) : value;
}

// Tagged and untagged runs write the same source name, so each conversion gets its own folder
// (run0, run1 and so on) and their outputs never take each other's names.
class TaggedFilesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(startAudioLibrary(), AudioLibraryStart::Ready); }

    // `source` (bytes) converted under `name` in a folder of its own.
    JobResult convert(const std::string& name, const Bytes& source, const OutputOptions& output) {
        const std::string folder = root_.file("run" + std::to_string(runs_++));
        EXPECT_TRUE(std::filesystem::create_directory(folder));
        EXPECT_TRUE(writeFile(folder + "/" + name, source));
        RunSettings settings;
        settings.output = output;
        NullProgress progress;
        // Only the output options are set; the rest of RunSettings keeps its defaults in every
        // run.
        JobResult result = convertFile(folder + "/" + name, settings, progress);
        EXPECT_TRUE(result.succeeded()) << result.failure.text;
        return result;
    }

    TempFolder root_;
    int runs_ = 0;
};

TEST_F(TaggedFilesTest, EveryTypeSaysWhereItsSoundCameFrom) {
    // A movie with an exported MP3 event sound, a PCM one without a name and an MP3 stream in a sprite.
    const std::vector<Bytes> frames = splitMp3Frames(encodeMp3(tone(440, 0.3, 22050), 22050, 1, 32));
    const std::uint8_t mp3 = soundFormatByte(SoundFormat::Mp3, 2, true, false);
    // Each stream block carries one frame, and an MPEG-2 Layer III frame at 22050 Hz holds 576
    // samples, the count the head and each block declare.
    Bytes sprite = streamHeadTag(mp3, 576);
    appendBytes(sprite, mp3StreamBlockTag(576, frames[0]));
    appendBytes(sprite, mp3StreamBlockTag(576, frames[3])); // FFmpeg cannot open an MP3 file of one frame
    appendBytes(sprite, tag(SwfTag::End, {}));
    SwfBuilder builder;
    // Sound 1 holds two frames, 2 × 576 = 1152 samples; sound 2 is 100 samples in 200 bytes of one
    // value. Only sound 1 gets an exported name, and its non-ASCII letter must reach the tag
    // intact.
    builder.add(defineSoundTag(1, mp3, 1152, joinedBytes({frames[1], frames[2]})))
        .add(defineSoundTag(2, soundFormatByte(SoundFormat::PcmLittleEndian, 1, true, false), 100, Bytes(200, 7)))
        .add(spriteTag(5, sprite))
        .add(namesTag(SwfTag::ExportAssets, {{1, "Théme"}}))
        .add(tag(SwfTag::End, {}));
    const Bytes movie = builder.build(SwfCompression::Zlib);
    // The rows follow the order of the job's sounds: the two event sounds by id, then the sprite's
    // stream, numbered 1 to 3 as tracks.
    const struct {
        const char* title;
        const char* track;
        const char* comment;
    } expected[] = {
        {"Théme", "1", "From game.swf, sound 1"},
        {"Sound 2", "2", "From game.swf, sound 2"},
        {"Stream in sprite 5", "3", "From game.swf, the stream in sprite 5"},
    };
    for (const OutputFormat format : {OutputFormat::Mp3, OutputFormat::Wav, OutputFormat::Flac, OutputFormat::Native}) {
        SCOPED_TRACE(nameOf(format));
        // The tagged and bare conversions differ only in the options' last field, so any
        // difference between their files comes from tagging.
        const JobResult tagged = convert("game.swf", movie, {format, false, true});
        const JobResult bare = convert("game.swf", movie, {format, false, false});
        // These are asserted so that the index loop below never runs past the sounds.
        ASSERT_EQ(tagged.sounds.size(), 3u);
        ASSERT_EQ(bare.sounds.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            const std::string& path = tagged.sounds[i].element.path;
            SCOPED_TRACE(path);
            EXPECT_EQ(tagOf(path, "title"), expected[i].title);
            EXPECT_EQ(tagOf(path, "album"), "game.swf");
            EXPECT_EQ(tagOf(path, "track"), expected[i].track);
            EXPECT_EQ(tagOf(path, "comment"), expected[i].comment);
            EXPECT_EQ(tagOf(bare.sounds[i].element.path, "title"), "") << "no tags without the option";
            // Decoded samples are compared rather than bytes, since the tagged file differs in its
            // metadata but must not differ in its sound.
            EXPECT_TRUE(ffmpegSamples(path) == ffmpegSamples(bare.sounds[i].element.path)) << "the sound is untouched";
            EXPECT_EQ(tagged.sounds[i].element.sampleCount, bare.sounds[i].element.sampleCount);
        }
    }
}

// Under Native the AAC clip and the Speex clip keep their codecs in their own containers, so tags
// are checked there too, not only in files the program decodes.
TEST_F(TaggedFilesTest, ClipsInTheirOwnContainersAreTaggedToo) {
    for (const char* clip : {"flv/aac-stereo-44100.flv", "flv/speex-16000.flv"}) {
        SCOPED_TRACE(clip);
        // The fixture is written as voice.flv, so the album and comment name that file, not the
        // fixture.
        const JobResult tagged = convert("voice.flv", readFile(testDataPath(clip)), {OutputFormat::Native, false, true});
        ASSERT_EQ(tagged.sounds.size(), 1u);
        const std::string& path = tagged.sounds.front().element.path;
        EXPECT_EQ(tagOf(path, "title"), "Audio track");
        EXPECT_EQ(tagOf(path, "album"), "voice.flv");
        EXPECT_EQ(tagOf(path, "comment"), "From voice.flv, its audio track");
        const JobResult bare = convert("voice.flv", readFile(testDataPath(clip)), {OutputFormat::Native, false, false});
        // A Speex file is decoded by libspeex in both reads, so that the two can match sample for
        // sample.
        const std::string decoder = tagged.sounds.front().element.fileType == FileType::Spx ? "libspeex" : "";
        EXPECT_TRUE(ffmpegSamples(path, decoder) == ffmpegSamples(bare.sounds.front().element.path, decoder));
        // Only M4a is also compared packet by packet: adding tags must leave the copied AAC frames
        // untouched.
        if (tagged.sounds.front().element.fileType == FileType::M4a) { // the frames are still the clip's own
            EXPECT_TRUE(ffmpegCopiedPackets(path, "adts") == ffmpegCopiedPackets(bare.sounds.front().element.path, "adts"));
        }
    }
}

} // namespace
} // namespace tovarel
