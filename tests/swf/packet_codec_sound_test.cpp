// G.711 and Speex sound in every place it is stored: an FLV track, an SWF event sound, the stream of
// the main timeline and of a sprite. FFmpeg encoded the packets; our output matches FFmpeg's own
// decoding of them (libspeex for Speex) sample for sample, and every sound reports what its file
// holds (G.711 8 kHz, Speex 16 kHz, mono 16-bit).
#include "audio/audio_library.h"
#include "platform/file_system.h"
#include "tests/support/flv_audio_tags.h"
#include "tests/support/source_runs.h"
#include "tests/support/speex_packing.h"
#include "tests/support/swf_builder.h"
#include "tests/support/swf_sound_tags.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

namespace tovarel {
namespace {

using namespace testing;

// EventSoundBackToBack: the Speex frames of all packets written with no padding between them.
enum class Place { FlvTrack, EventSound, EventSoundBackToBack, MainStream, SpriteStream };

// A movie holding the clip's packets as `place` stores them.
Bytes movieOf(const std::vector<FlvAudioTag>& tags, Place place) {
    Bytes all;
    std::vector<Bytes> packets;
    for (const FlvAudioTag& packet : tags) {
        appendBytes(all, packet.payload);
        packets.push_back(packet.payload);
    }
    if (place == Place::EventSoundBackToBack)
        all = speexFramesBackToBack(packets);
    const std::uint8_t format = tags.front().formatByte;
    SwfBuilder movie;
    if (place == Place::EventSound || place == Place::EventSoundBackToBack) {
        movie.add(defineSoundTag(1, format, static_cast<std::uint32_t>(all.size()), all));
    } else {
        Bytes stream = streamHeadTag(format, static_cast<std::uint16_t>(tags.front().payload.size()));
        for (const FlvAudioTag& packet : tags)
            appendBytes(stream, tag(SwfTag::SoundStreamBlock, packet.payload));
        if (place == Place::SpriteStream) {
            appendBytes(stream, tag(SwfTag::End, {}));
            movie.add(spriteTag(5, stream));
        } else {
            movie.add(stream);
        }
    }
    movie.add(tag(SwfTag::End, {}));
    return movie.build(SwfCompression::Zlib);
}

TEST(PacketCodecSoundTest, EveryPlaceDecodesAsFfmpegDoes) {
    ASSERT_EQ(startAudioLibrary(), AudioLibraryStart::Ready);
    const struct {
        const char* name;
        std::uint32_t rate;
        std::vector<Place> places;
    } clips[] = {
        {"g711-alaw-chirp-8000", 8000, {Place::FlvTrack, Place::EventSound, Place::MainStream, Place::SpriteStream}},
        {"g711-mulaw-tones-8000", 8000, {Place::FlvTrack, Place::EventSound, Place::MainStream, Place::SpriteStream}},
        // A frame a packet, each padded to a byte.
        {"speex-chirp-16000", 16000,
         {Place::FlvTrack, Place::EventSound, Place::EventSoundBackToBack, Place::MainStream, Place::SpriteStream}},
        // Two frames a packet, as Flash's microphone sends them.
        {"speex-pairs-16000", 16000, {Place::FlvTrack, Place::EventSound, Place::MainStream, Place::SpriteStream}},
    };
    for (const auto& [name, rate, places] : clips) {
        const Bytes clip = readFile(testDataPath(std::string("codecs/") + name + ".flv"));
        const Bytes reference = readFile(testDataPath(std::string("codecs/") + name + ".s16le"));
        const std::vector<FlvAudioTag> tags = flvAudioTags(clip);
        ASSERT_FALSE(tags.empty()) << name;
        ASSERT_FALSE(reference.empty()) << name;
        for (const Place place : places) {
            SCOPED_TRACE(std::string(name) + ", place " + std::to_string(static_cast<int>(place)));
            TempFolder folder;
            ScopedHome home(folder.file("home"));
            NullProgress progress;
            SoundElement sound;
            if (place == Place::FlvTrack) {
                ASSERT_TRUE(writeFile(folder.file("clip.flv"), clip));
                JobResult flv = listFile(folder.file("clip.flv"), progress);
                ASSERT_TRUE(flv.succeeded());
                EXPECT_EQ(trackOf(flv).element.sampleRate, rate) << "the listing tells the real rate";
                flv = convertFile(folder.file("clip.flv"), false, progress);
                ASSERT_TRUE(flv.succeeded()) << flv.failure.text;
                sound = trackOf(flv).element;
            } else {
                ASSERT_TRUE(writeFile(folder.file("movie.swf"), movieOf(tags, place)));
                JobResult swf = listFile(folder.file("movie.swf"), progress);
                ASSERT_TRUE(swf.succeeded());
                ASSERT_EQ(swf.elements().size(), 1u);
                EXPECT_EQ(swf.elements()[0].sampleCount, reference.size() / 2) << "the listing counts the samples";
                swf = convertFile(folder.file("movie.swf"), false, progress);
                ASSERT_TRUE(swf.succeeded()) << swf.failure.text;
                ASSERT_EQ(swf.elements().size(), 1u);
                EXPECT_TRUE(swf.skipped.empty());
                sound = swf.elements()[0];
            }
            EXPECT_EQ(sound.sampleRate, rate);
            EXPECT_EQ(sound.channels, 1);
            EXPECT_EQ(sound.bitsPerSample, 16);
            EXPECT_EQ(sound.sampleCount, reference.size() / 2);
            const Bytes wav = readFile(sound.path);
            ASSERT_EQ(wav.size(), 44 + reference.size());
            EXPECT_TRUE(std::equal(reference.begin(), reference.end(), wav.begin() + 44)) << "sample for sample";
        }
    }
}

// On the way to MP3 G.711 and Speex are encoded like any decoded sound.
TEST(PacketCodecSoundTest, ConvertsToMp3) {
    ASSERT_EQ(startAudioLibrary(), AudioLibraryStart::Ready);
    for (const char* name : {"g711-alaw-chirp-8000", "speex-pairs-16000"}) {
        SCOPED_TRACE(name);
        TempFolder folder;
        ScopedHome home(folder.file("home"));
        const Bytes clip = readFile(testDataPath(std::string("codecs/") + name + ".flv"));
        ASSERT_TRUE(writeFile(folder.file("movie.swf"), movieOf(flvAudioTags(clip), Place::MainStream)));
        NullProgress progress;
        JobResult swf = convertFile(folder.file("movie.swf"), true, progress);
        ASSERT_TRUE(swf.succeeded()) << swf.failure.text;
        ASSERT_EQ(swf.elements().size(), 1u);
        EXPECT_TRUE(swf.elements()[0].isMp3);
        EXPECT_NEAR(double(swf.elements()[0].sampleCount) / swf.elements()[0].sampleRate, 2.0, 0.3);
    }
}

} // namespace
} // namespace tovarel
