// A sound goes from its source into its file with no file between: while a movie or a clip of any
// format is converted to MP3, the only file created, in the output folder and in the temporary
// folder alike, is the MP3 (inotify sees every file made, also one removed again at once).
#include "audio/audio_library.h"
#include "engine/source_jobs.h"
#include "tests/support/stored_formats.h"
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

TEST(NoIntermediateFilesTest, ConvertingToMp3MakesOnlyTheMp3) {
    ASSERT_EQ(startAudioLibrary(), AudioLibraryStart::Ready);
    // Every format a track or stream is stored in, and event sounds.
    for (const StoredFormatSource& source : everyStoredFormat()) {
        SCOPED_TRACE(source.name);
        const Bytes& bytes = source.bytes;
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
