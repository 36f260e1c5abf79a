// The extractors' sound output: a conversion's files are claimed without replacing anything,
// finished, and removed when a write failed; a listing's output touches nothing.
#include "audio/sound_output.h"
#include "platform/write_failure_seam.h"
#include "tests/support/swf_builder.h"
#include "tests/support/test_files.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace tovarel {
namespace {

using namespace testing;

// In listing mode every call reports success, yet nextName is never called, the MP3 path stays
// empty, the WAV file is never opened and the folder stays empty.
TEST(SoundOutputTest, ListingNeitherNamesNorWrites) {
    TempFolder folder;
    int namesAsked = 0;
    const auto nextName = [&] {
        ++namesAsked;
        return folder.file("sound.wav");
    };
    SoundOutput output = SoundOutput::listing();
    EXPECT_FALSE(output.keeps());
    SoundFile mp3, wav;
    const std::uint8_t bytes[] = {1, 2, 3};
    EXPECT_TRUE(output.claim(nextName, mp3));
    EXPECT_TRUE(output.claimWav(nextName, wav, true, 16, 44100));
    EXPECT_TRUE(output.write(wav, bytes, sizeof bytes));
    EXPECT_TRUE(output.finish(wav));
    // nameOnly gives an empty name in listing mode rather than asking for one.
    EXPECT_EQ(output.nameOnly(nextName), "");
    EXPECT_EQ(namesAsked, 0);
    EXPECT_EQ(mp3.path, "");
    EXPECT_FALSE(wav.file.isOpen());
    EXPECT_EQ(folder.entries(), std::vector<std::string>{});
}

TEST(SoundOutputTest, ConversionClaimsFreeNamesAndKeepsWhatItFinished) {
    TempFolder folder;
    // a_1.wav already exists with the single byte 9, so the first name offered is taken.
    ASSERT_TRUE(writeFile(folder.file("a_1.wav"), {9}));
    int next = 1;
    // Each call hands out the next number: a_1.wav first, then a_2.wav.
    const auto nextName = [&] { return folder.file("a_" + std::to_string(next++) + ".wav"); };
    SoundOutput output;
    SoundFile sound;
    const std::uint8_t samples[] = {1, 0, 2, 0};
    ASSERT_TRUE(output.claimWav(nextName, sound, false, 16, 8000));
    EXPECT_EQ(sound.path, folder.file("a_2.wav")) << "an existing file is never taken over";
    EXPECT_TRUE(output.write(sound, samples, sizeof samples));
    EXPECT_TRUE(output.finish(sound));
    EXPECT_EQ(readFile(folder.file("a_1.wav")), Bytes{9});
    const Bytes written = readFile(folder.file("a_2.wav"));
    // The 48 bytes are a 44-byte header followed by the 4 sample bytes. Byte 40 is the low byte of
    // the header's data size, which is 4.
    ASSERT_EQ(written.size(), 48u);
    EXPECT_EQ(written[40], 4) << "the header's data size is filled in";
    EXPECT_FALSE(output.storage().failed);
}

TEST(SoundOutputTest, AFailedWriteRemovesTheFileAndIsRemembered) {
    TempFolder folder;
    SoundOutput output;
    SoundFile sound;
    ASSERT_TRUE(output.claim([&] { return folder.file("s.mp3"); }, sound));
    const std::vector<std::uint8_t> block(1 << 20, 7);
    // Writes beyond the first 1000 bytes fail, and a 1 MiB block goes past that. The write or the
    // finish then has to report the failure with ENOSPC.
    platform::failWritesAfter(1000);
    const bool wrote = output.write(sound, block.data(), block.size());
    const bool finished = output.finish(sound);
    // Failing writes are switched off before the checks, so reading the folder afterwards is
    // unaffected.
    platform::stopFailingWrites();
    // The failure may surface in write or in finish. The test only requires that the two do not
    // both succeed.
    EXPECT_FALSE(wrote && finished);
    EXPECT_TRUE(output.storage().failed);
    EXPECT_EQ(output.storage().error, ENOSPC);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{}) << "nothing of the failed file is left";
}

} // namespace
} // namespace tovarel
