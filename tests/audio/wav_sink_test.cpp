// WAV files: the header, the sizes filled in at the end, and write failures reported.
#include "audio/wav_sink.h"
#include "platform/write_failure_seam.h"
#include "tests/support/swf_builder.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

namespace tovarel {
namespace {

using testing::Bytes;

std::uint32_t u32At(const Bytes& bytes, std::size_t offset) {
    return bytes[offset] | (bytes[offset + 1] << 8) | (bytes[offset + 2] << 16) | (std::uint32_t{bytes[offset + 3]} << 24);
}
std::uint16_t u16At(const Bytes& bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

TEST(WavSinkTest, HeaderFields) {
    const struct {
        bool stereo;
        std::uint16_t bits;
        std::uint32_t rate;
        std::uint16_t channels;
        std::uint32_t bytesPerSecond;
        std::uint16_t blockAlign;
    } cases[] = {
        {true, 16, 44100, 2, 4 * 44100, 4},
        {false, 8, 5512, 1, 5512, 1},
        {false, 16, 16000, 1, 32000, 2},
        {true, 8, 11025, 2, 22050, 2},
    };
    for (const auto& c : cases) {
        const auto header = wavHeader(c.stereo, c.bits, c.rate);
        const Bytes h(header.begin(), header.end());
        EXPECT_EQ(std::string(h.begin(), h.begin() + 4), "RIFF");
        EXPECT_EQ(std::string(h.begin() + 8, h.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(u32At(h, 16), 16u);
        EXPECT_EQ(u16At(h, 20), 1u);
        EXPECT_EQ(u16At(h, 22), c.channels);
        EXPECT_EQ(u32At(h, 24), c.rate);
        EXPECT_EQ(u32At(h, 28), c.bytesPerSecond);
        EXPECT_EQ(u16At(h, 32), c.blockAlign);
        EXPECT_EQ(u16At(h, 34), c.bits);
        EXPECT_EQ(std::string(h.begin() + 36, h.begin() + 40), "data");
    }
}

// Writes `frames` frames of 16-bit stereo through a sink into a new file; false when any step failed.
bool writeStereo(const std::string& path, std::size_t frames, PcmFormat unheard = {44100, 16, 2}) {
    platform::File file = platform::File::createNew(path);
    if (!file)
        return false;
    WavSink sink(file);
    bool ok = true;
    if (frames > 0) {
        std::vector<std::int16_t> samples(frames * 2);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<std::int16_t>(i % 2 == 0 ? i : -static_cast<int>(i));
        ok = sink.begin({44100, 16, 2}) && sink.write(reinterpret_cast<const std::uint8_t*>(samples.data()), frames);
    }
    ok = sink.finish(unheard) && ok;
    EXPECT_EQ(sink.frames(), frames);
    return ok;
}

TEST(WavSinkTest, FinishingStoresTheSizes) {
    testing::TempFolder folder;
    const struct {
        std::size_t frames;
        std::size_t fileSize;
    } cases[] = {{0, 44}, {1000, 4044}, {1, 48}};
    for (const auto& c : cases) {
        const std::string path = folder.file(std::to_string(c.frames) + ".wav");
        ASSERT_TRUE(writeStereo(path, c.frames));
        const Bytes file = testing::readFile(path);
        ASSERT_EQ(file.size(), c.fileSize);
        EXPECT_EQ(u32At(file, 4), c.fileSize - 8);
        EXPECT_EQ(u32At(file, 40), c.fileSize - 44);
        EXPECT_EQ(u16At(file, 22), 2u);
        if (c.frames > 1) {
            EXPECT_EQ(static_cast<std::int16_t>(u16At(file, 44 + 4 * 3)), 6) << "samples as given, left first";
            EXPECT_EQ(static_cast<std::int16_t>(u16At(file, 46 + 4 * 3)), -7);
        }
    }
}

// A sink that took no samples writes the header of the form it was told to expect.
TEST(WavSinkTest, ASilentFileHasTheHeaderOfItsSound) {
    testing::TempFolder folder;
    ASSERT_TRUE(writeStereo(folder.file("empty.wav"), 0, {5512, 8, 1}));
    const Bytes file = testing::readFile(folder.file("empty.wav"));
    ASSERT_EQ(file.size(), 44u);
    EXPECT_EQ(u16At(file, 22), 1u);
    EXPECT_EQ(u32At(file, 24), 5512u);
    EXPECT_EQ(u16At(file, 34), 8u);
}

// A full disk must not pass for a finished file: a short write of the header, of samples or of the
// size patch makes the sink say so.
TEST(WavSinkTest, FullDiskIsReportedNotFinishedAsSuccess) {
    testing::TempFolder folder;
    for (const std::uint64_t room : {0ull, 20ull, 44ull, 1000ull, 65536ull, 199'000ull}) {
        SCOPED_TRACE(room);
        platform::failWritesAfter(room);
        const bool ok = writeStereo(folder.file("full-" + std::to_string(room) + ".wav"), 50'000);
        platform::stopFailingWrites();
        EXPECT_FALSE(ok);
    }
    // Finishing alone: the samples fit, the size patch does not.
    platform::File file = platform::File::createNew(folder.file("patch.wav"));
    ASSERT_TRUE(file);
    WavSink sink(file);
    const std::vector<std::uint8_t> samples(4000, 7);
    ASSERT_TRUE(sink.begin({8000, 16, 1}));
    ASSERT_TRUE(sink.write(samples.data(), 2000));
    ASSERT_TRUE(file.flush());
    platform::failWritesAfter(0);
    EXPECT_FALSE(sink.finish({8000, 16, 1}));
    platform::stopFailingWrites();
}

} // namespace
} // namespace tovarel
