// WAV files: the header, the finishing rule, interleaving, and write failures reported.
#include "audio/wav_writer.h"
#include "platform/write_failure_seam.h"
#include "tests/support/swf_builder.h"
#include "tests/support/test_files.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace tovarel {
namespace {

using testing::Bytes;

// Reads a little-endian 32-bit value at offset. The top byte is widened to uint32 before the shift
// by 24, so a byte of 128 or more does not shift into the sign bit of a promoted int.
std::uint32_t u32At(const Bytes& bytes, std::size_t offset) {
    return bytes[offset] | (bytes[offset + 1] << 8) | (bytes[offset + 2] << 16) | (std::uint32_t{bytes[offset + 3]} << 24);
}
// Reads a little-endian 16-bit value. Callers cast the result to int16 to read signed samples
// back.
std::uint16_t u16At(const Bytes& bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

// Byte rate is rate × channels × bits/8 and block align is channels × bits/8. For example, stereo
// 16-bit at 44100 gives 44100 × 4 = 176400 with align 4, and mono 8-bit at 5512 gives 5512 with
// align 1.
TEST(WavWriterTest, HeaderFields) {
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
        // Offset 16 holds the fmt chunk length, which is 16 for plain PCM, and offset 20 holds
        // format tag 1, integer PCM.
        EXPECT_EQ(u32At(h, 16), 16u);
        EXPECT_EQ(u16At(h, 20), 1u);
        EXPECT_EQ(u16At(h, 22), c.channels);
        EXPECT_EQ(u32At(h, 24), c.rate);
        EXPECT_EQ(u32At(h, 28), c.bytesPerSecond);
        EXPECT_EQ(u16At(h, 32), c.blockAlign);
        EXPECT_EQ(u16At(h, 34), c.bits);
        // The "data" tag ends at 40, so the data size sits at 40 and samples start at 44. The two
        // size fields are left unchecked here because they depend on what is written later.
        EXPECT_EQ(std::string(h.begin() + 36, h.begin() + 40), "data");
    }
}

// Stereo 16-bit frames take 4 bytes each. So 1000 frames make 44 + 4000 = 4044 bytes, with a RIFF
// size of 4036 and a data size of 4000. Zero frames still leave a 44-byte file with sizes 36 and
// 0.
TEST(WavWriterTest, FinishingStoresTheSizes) {
    testing::TempFolder folder;
    const struct {
        std::size_t frames;
        std::size_t fileSize;
    } cases[] = {{0, 44}, {1000, 4044}, {1, 48}};
    for (const auto& c : cases) {
        const std::string path = folder.file(std::to_string(c.frames) + ".wav");
        WavWriter writer;
        ASSERT_TRUE(writer.open(path, true, 16, 44100));
        const std::vector<std::int16_t> left(c.frames, 1), right(c.frames, 2);
        ASSERT_TRUE(writer.write(left.data(), right.data(), c.frames));
        ASSERT_TRUE(writer.close());
        const Bytes file = testing::readFile(path);
        ASSERT_EQ(file.size(), c.fileSize);
        EXPECT_EQ(u32At(file, 4), c.fileSize - 8);
        EXPECT_EQ(u32At(file, 40), c.fileSize - 44);
    }
}

// Right samples are -i-1 and left samples are i, so no frame has equal channels and a swapped pair
// would fail. 1152 frames take 4608 bytes in stereo and 2304 in mono.
TEST(WavWriterTest, StereoIsInterleavedLeftFirstMonoWritesLeftOnly) {
    testing::TempFolder folder;
    std::vector<std::int16_t> left(1152), right(1152);
    for (std::size_t i = 0; i < left.size(); ++i) {
        left[i] = static_cast<std::int16_t>(i);
        right[i] = static_cast<std::int16_t>(-static_cast<int>(i) - 1);
    }
    WavWriter stereo;
    ASSERT_TRUE(stereo.open(folder.file("s.wav"), true, 16, 22050));
    ASSERT_TRUE(stereo.write(left.data(), right.data(), left.size()));
    ASSERT_TRUE(stereo.close());
    const Bytes s = testing::readFile(folder.file("s.wav"));
    ASSERT_EQ(s.size(), 44u + 4608u);
    for (std::size_t i = 0; i < 1152; ++i) {
        // Frame i starts at 44 + 4i, with the left sample there and the right sample two bytes
        // later.
        ASSERT_EQ(static_cast<std::int16_t>(u16At(s, 44 + 4 * i)), left[i]);
        ASSERT_EQ(static_cast<std::int16_t>(u16At(s, 46 + 4 * i)), right[i]);
    }
    WavWriter mono;
    ASSERT_TRUE(mono.open(folder.file("m.wav"), false, 16, 22050));
    // Mono passes no right buffer and writes 2 bytes per frame, from left only.
    ASSERT_TRUE(mono.write(left.data(), nullptr, left.size()));
    ASSERT_TRUE(mono.close());
    EXPECT_EQ(testing::readFile(folder.file("m.wav")).size(), 44u + 2304u);
}

// Both writeWavHeader and open must refuse a path that already holds a file, leave its three bytes
// as they were, and leave the platform::File closed.
TEST(WavWriterTest, AnExistingFileIsNeverReplaced) {
    testing::TempFolder folder;
    const std::string path = folder.file("taken.wav");
    ASSERT_TRUE(testing::writeFile(path, {1, 2, 3}));
    platform::File file;
    EXPECT_FALSE(writeWavHeader(file, path, false, 16, 8000));
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(testing::readFile(path), (Bytes{1, 2, 3}));
    WavWriter writer;
    EXPECT_FALSE(writer.open(path, false, 16, 8000));
    EXPECT_TRUE(writer.close()) << "closing a writer that never opened is harmless";
}

// A full disk must not pass for a finished file: a short write of the header, of samples or of the
// size patch makes the writer or the finishing step say so.
TEST(WavWriterTest, FullDiskIsReportedNotFinishedAsSuccess) {
    testing::TempFolder folder;
    const std::vector<std::int16_t> left(50'000, 7), right(50'000, 9);
    // Each value is how many bytes may be written before writes start failing. 0 and 20 cut the
    // 44-byte header and 44 fits only the header. The larger values cut the 200,000 bytes of
    // samples, or the size patch after them.
    for (const std::uint64_t room : {0ull, 20ull, 44ull, 1000ull, 65536ull, 199'000ull}) {
        SCOPED_TRACE(room);
        const std::string path = folder.file("full-" + std::to_string(room) + ".wav");
        // The limit is set before open so that the header counts against it. It is lifted before
        // the checks so that later file work in the loop is not cut.
        platform::failWritesAfter(room);
        WavWriter writer;
        bool ok = writer.open(path, true, 16, 44100);
        if (ok) {
            // write is evaluated before ok, and close runs whatever write returned, so the file is
            // still closed after a failed write.
            ok = writer.write(left.data(), right.data(), left.size()) && ok;
            ok = writer.close() && ok;
        }
        platform::stopFailingWrites();
        EXPECT_FALSE(ok);
        // Under 44 bytes even the header does not fit, and no file may remain at the path.
        if (room < 44) {
            EXPECT_FALSE(std::filesystem::exists(path)) << "a header that did not fit leaves nothing";
        }
    }

    // Finishing alone: the samples fit, the size patch does not.
    const std::string path = folder.file("patch.wav");
    // Header and samples are written and flushed while writes still succeed, so only
    // finishWavFile's size patch meets the zero-byte limit.
    platform::File file;
    ASSERT_TRUE(writeWavHeader(file, path, false, 16, 8000));
    ASSERT_TRUE(file.write(left.data(), 2000));
    ASSERT_TRUE(file.flush());
    platform::failWritesAfter(0);
    EXPECT_FALSE(finishWavFile(file));
    platform::stopFailingWrites();
}

} // namespace
} // namespace tovarel
