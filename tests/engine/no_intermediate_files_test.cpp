// A sound goes from its source into its file with no file between: while a movie or a clip of any
// format is converted to MP3, the only file created, in the output folder and in the temporary
// folder alike, is the MP3 (inotify sees every file made, also one removed again at once).
#include "audio/audio_library.h"
#include "engine/source_jobs.h"
#include "tests/support/adpcm_encoder.h"
#include "tests/support/flv_audio_tags.h"
#include "tests/support/swf_builder.h"
#include "tests/support/swf_sound_tags.h"
#include "tests/support/test_files.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace tovarel {
namespace {

using namespace testing;

// The names of the files and folders made in some folders while it lives.
class CreationWatch {
public:
    explicit CreationWatch(const std::vector<std::string>& folders) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_GE(fd_, 0);
        for (const std::string& folder : folders)
            EXPECT_GE(::inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_TO), 0) << folder;
    }
    ~CreationWatch() { ::close(fd_); }
    CreationWatch(const CreationWatch&) = delete;
    CreationWatch& operator=(const CreationWatch&) = delete;

    // What was made since the last call.
    std::vector<std::string> created() {
        std::vector<std::string> names;
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t count = ::read(fd_, buffer, sizeof buffer);
            if (count <= 0)
                break;
            for (ssize_t at = 0; at < count;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0)
                    names.emplace_back(event->name);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return names;
    }

private:
    int fd_;
};

// A movie that holds the clip's packets as the stream of its main timeline, a block a packet.
Bytes streamMovieOf(const std::vector<FlvAudioTag>& tags) {
    const std::uint8_t format = tags.front().formatByte;
    const bool mp3 = SoundFormatByte::parse(format).format == SoundFormat::Mp3;
    Bytes stream = streamHeadTag(format, 1152);
    for (const FlvAudioTag& packet : tags)
        appendBytes(stream, mp3 ? mp3StreamBlockTag(1152, packet.payload) : tag(SwfTag::SoundStreamBlock, packet.payload));
    SwfBuilder movie;
    movie.add(stream).add(tag(SwfTag::End, {}));
    return movie.build(SwfCompression::Zlib);
}

// A movie of one event sound.
Bytes eventMovie(std::uint8_t format, std::uint32_t samples, const Bytes& data) {
    SwfBuilder movie;
    movie.add(defineSoundTag(1, format, samples, data)).add(tag(SwfTag::End, {}));
    return movie.build(SwfCompression::None);
}

TEST(NoIntermediateFilesTest, ConvertingToMp3MakesOnlyTheMp3) {
    ASSERT_EQ(startAudioLibrary(), AudioLibraryStart::Ready);
    // Every format a track or stream is stored in: decoded ones (PCM 8 and 16-bit, ADPCM, the three
    // Nellymoser rates, G.711 both laws, Speex, AAC) and MP3, which is copied.
    const char* clips[] = {
        "flv/pcm8-stereo-11025",        "flv/pcm16-mono-22050",         "codecs/adpcm-chirp-mono-22050",
        "codecs/adpcm-mix-stereo-44100", "codecs/nelly-tone-8000",       "codecs/nelly-tone-16000",
        "codecs/nelly-tones-22050",     "codecs/g711-alaw-chirp-8000",  "codecs/g711-mulaw-tones-8000",
        "codecs/speex-pairs-16000",     "flv/aac-stereo-44100",         "flv/mp3-mono-22050",
    };
    std::vector<std::pair<std::string, Bytes>> sources;
    for (const char* clip : clips) {
        const Bytes flv = readFile(testDataPath(std::string(clip) + ".flv"));
        sources.emplace_back(std::string(clip) + " in an FLV file", flv);
        const std::vector<FlvAudioTag> tags = flvAudioTags(flv);
        ASSERT_FALSE(tags.empty()) << clip;
        if (SoundFormatByte::parse(tags.front().formatByte).format != SoundFormat::Aac) // SWF holds no AAC
            sources.emplace_back(std::string(clip) + " as a movie's stream", streamMovieOf(tags));
    }
    const AdpcmStream adpcm = encodeSwfAdpcm(chime(440, 1.0, 22050), 1, 3, true);
    sources.emplace_back("an ADPCM event sound",
                         eventMovie(soundFormatByte(SoundFormat::Adpcm, 2, true, false), static_cast<std::uint32_t>(adpcm.expected.size()),
                                    adpcm.bytes));
    sources.emplace_back("an 8-bit PCM event sound",
                         eventMovie(soundFormatByte(SoundFormat::PcmNative, 1, false, false), 11025, Bytes(11025, 0x90)));

    for (const auto& [name, bytes] : sources) {
        SCOPED_TRACE(name);
        TempFolder folder, temporary;
        ScopedHome home(folder.file("home"));
        ScopedEnvironment tmpdir("TMPDIR", temporary.path());
        const bool movie = bytes[1] == 'W';
        const std::string path = folder.file(movie ? "sound.swf" : "sound.flv");
        ASSERT_TRUE(writeFile(path, bytes));
        // The place is decided first, as the programs do before they start the jobs.
        const SourceKind kind = movie ? SourceKind::Swf : SourceKind::Flv;
        const OutputPlace place = decideOutputPlace(kind, OutputJob::Convert, placeOfFile(path));
        ConversionRequest request;
        request.outputBase = place.base;
        CreationWatch watch({folder.path(), temporary.path()});
        NullProgress progress;
        const JobResult result = convertSource(path, kind, request, progress);
        ASSERT_TRUE(result.succeeded()) << result.failure.text;
        EXPECT_EQ(watch.created(), std::vector<std::string>{"sound.mp3"});
        EXPECT_EQ(folder.entries(), (std::vector<std::string>{movie ? "sound.mp3" : "sound.flv", movie ? "sound.swf" : "sound.mp3"}));
    }
}

} // namespace
} // namespace tovarel
