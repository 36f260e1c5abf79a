// Sources that change while they are converted: a movie or clip that another program shortens
// (a rewrite, a pulled USB stick, a share gone away) never kills the process. The file fails with
// the reason and leaves nothing behind; the next file converts.
#include "audio/audio_library.h"
#include "platform/file_mapping.h"
#include "platform/path.h"
#include "tests/support/flv_builder.h"
#include "tests/support/mp3_frames.h"
#include "tests/support/signals.h"
#include "tests/support/source_runs.h"
#include "tests/support/swf_builder.h"
#include "tests/support/swf_sound_tags.h"
#include "tests/support/test_files.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace tovarel {
namespace {

using namespace testing;

// Shortens the source to `keep` bytes once the walk has passed `after` bytes of it.
class ShorteningProgress final : public Progress {
public:
    ShorteningProgress(std::string path, std::uint64_t after, std::uint64_t keep)
        : path_(std::move(path)), after_(after), keep_(keep) {}
    void showStatus(std::string_view) override {}
    void showPhaseReset() override {}
    void showPhase(std::uint64_t, std::string_view) override {}
    void showPosition(std::uint64_t done) override {
        if (!shortened && done > after_) {
            std::filesystem::resize_file(path_, keep_);
            shortened = true;
        }
    }
    bool cancelled() const override { return false; }
    void pump() override {}
    bool shortened = false;

private:
    std::string path_;
    std::uint64_t after_;
    std::uint64_t keep_;
};

class ChangingSourcesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(startAudioLibrary(), AudioLibraryStart::Ready); }
    // Everything in the folder but the sources.
    std::vector<std::string> outputs() {
        std::vector<std::string> names = folder.entries();
        std::erase_if(names, [&](const std::string& name) {
            return name == "home" || platform::hasExtension(name, ".swf") || platform::hasExtension(name, ".flv");
        });
        return names;
    }
    TempFolder folder;
    ScopedHome home{folder.file("home")};
};

// A movie of eight 256 KiB PCM sounds: large enough that any reading scheme meets the shortening
// in the middle of its walk.
Bytes largeMovie() {
    SwfBuilder movie;
    for (std::uint16_t id = 1; id <= 8; ++id) {
        Bytes pcm(256 * 1024);
        for (std::size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = static_cast<std::uint8_t>(i * id);
        movie.add(defineSoundTag(id, soundFormatByte(SoundFormat::PcmLittleEndian, 3, false, false),
                                 static_cast<std::uint32_t>(pcm.size()), pcm));
    }
    return movie.build(SwfCompression::None);
}

Bytes largeClip() {
    const std::vector<Bytes> frames = splitMp3Frames(encodeMp3(melody({60, 64, 67}, 0.3, 44100), 44100, 1, 64));
    FlvBuilder flv;
    const Bytes filler(20'000, 0x22);
    for (std::uint32_t i = 0; flv.bytes().size() < (3u << 20); ++i) {
        flv.video(filler, i * 40);
        flv.audio(soundFormatByte(SoundFormat::Mp3, 3, true, false), frames[i % frames.size()], i * 40);
    }
    return flv.bytes();
}

// Both ways of reading a large source: mapped, and read where the file system cannot map.
class ChangingSourcesBothWaysTest : public ChangingSourcesTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        ChangingSourcesTest::SetUp();
        platform::refuseMappingsForTesting(GetParam());
    }
    void TearDown() override { platform::refuseMappingsForTesting(false); }
};

TEST_P(ChangingSourcesBothWaysTest, ShortenedWhileConvertedNeverKillsTheProcess) {
    const Bytes movie = largeMovie();
    const Bytes clip = largeClip();
    ASSERT_TRUE(writeFile(folder.file("intact.swf"), movie));
    ASSERT_TRUE(writeFile(folder.file("intact.flv"), clip));
    const struct {
        const char* name;
        std::uint64_t keep;
    } cuts[] = {{"to nothing", 0}, {"to its first tags", 4096}, {"to half", 1u << 20}};
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut.name);
        {
            const std::string path = folder.file("movie.swf");
            ASSERT_TRUE(writeFile(path, movie));
            ShorteningProgress progress(path, 600 * 1024, cut.keep);
            JobResult swf = convertFile(path, false, progress);
            const bool converted = swf.succeeded();
            EXPECT_TRUE(progress.shortened);
            if (GetParam()) {
                // A movie read whole before its walk converts from what was read.
                ASSERT_TRUE(converted) << swf.failure.text;
                ASSERT_EQ(swf.elements().size(), 8u);
                for (const SoundElement& sound : swf.elements()) {
                    EXPECT_EQ(readFile(sound.path).size(), 44u + 256 * 1024) << sound.path;
                    std::filesystem::remove(sound.path);
                }
            } else {
                EXPECT_FALSE(converted);
                EXPECT_EQ(swf.failure.text, "cannot read the file: it became shorter while it was read");
                EXPECT_EQ(swf.failure.kind, FailureKind::Unreadable);
                EXPECT_TRUE(swf.elements().empty());
            }
            EXPECT_EQ(outputs(), std::vector<std::string>{});
            NullProgress quiet;
            swf = convertFile(folder.file("intact.swf"), false, quiet);
            ASSERT_TRUE(swf.succeeded()) << "the next movie converts";
            EXPECT_EQ(swf.elements().size(), 8u);
            for (const SoundElement& sound : swf.elements())
                std::filesystem::remove(sound.path);
        }
        {
            const std::string path = folder.file("clip.flv");
            ASSERT_TRUE(writeFile(path, clip));
            ShorteningProgress progress(path, 1536 * 1024, cut.keep);
            JobResult flv = convertFile(path, true, progress);
            EXPECT_FALSE(flv.succeeded());
            EXPECT_TRUE(progress.shortened);
            EXPECT_EQ(flv.failure.text, "cannot read the file: it became shorter while it was read");
            EXPECT_EQ(outputs(), std::vector<std::string>{});
            NullProgress quiet;
            flv = convertFile(folder.file("intact.flv"), true, quiet);
            ASSERT_TRUE(flv.succeeded()) << "the next clip converts";
            std::filesystem::remove(trackOf(flv).element.path);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Reading, ChangingSourcesBothWaysTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) { return param.param ? "Read" : "Mapped"; });

} // namespace
} // namespace tovarel
