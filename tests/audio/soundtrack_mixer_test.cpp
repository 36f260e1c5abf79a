// Mixing a soundtrack: a cue's loops and envelope, and the fade where the limit cut its sounds.
#include "audio/soundtrack_mixer.h"

#include "tests/support/swf_builder.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

namespace tovarel {
namespace {

using testing::TempFolder;

// A prepared sound of `frames` stereo frames, every sample `level`.
PreparedSound steadySound(const TempFolder& folder, std::uint64_t frames, std::int16_t level) {
    testing::Bytes bytes;
    // Each stereo frame is two samples, left then right, so `frames * 2` samples are written, all
    // with the same bit pattern of `level`.
    for (std::uint64_t i = 0; i < frames * 2; ++i)
        testing::appendU16(bytes, static_cast<std::uint16_t>(level));
    EXPECT_TRUE(testing::writeFile(folder.file("steady.raw"), bytes));
    // The frame count stored with the file must match what was written; 2 × `frames` samples of 16
    // bits each.
    return {folder.file("steady.raw"), frames};
}

// Every cue resolves to the same sound, and each block the mixer hands over is appended in order,
// so the result holds the whole schedule's stereo samples; the test fails unless the mix ends
// Done.
std::vector<std::int16_t> mix(const SoundtrackSchedule& schedule, const PreparedSound& sound) {
    std::vector<std::int16_t> out;
    NullProgress progress;
    const MixOutcome outcome = mixSoundtrack(
        schedule, [&](const SoundCue&) { return &sound; },
        [&](const std::int16_t* frames, std::size_t count) {
            // `count` is in frames, so 2 × `count` samples are copied.
            out.insert(out.end(), frames, frames + 2 * count);
            return true;
        },
        progress);
    EXPECT_EQ(outcome, MixOutcome::Done);
    return out;
}

TEST(SoundtrackMixerTest, SoundsCutByTheLimitFadeOut) {
    TempFolder folder;
    const PreparedSound sound = steadySound(folder, 1000, 10000);
    SoundCue loop;
    loop.id = 1;
    // A segment of 1000 frames matches the sound's 1000 frames, so the loop repeats it 44.1 times
    // to fill the cue.
    loop.segment = 1000;
    loop.end = 44100; // looping on, cut by the limit
    SoundtrackSchedule schedule;
    schedule.cues = {loop};
    schedule.length = 44100;

    const std::vector<std::int16_t> whole = mix(schedule, sound);
    ASSERT_EQ(whole.size(), 2u * 44100);
    // Index 2 × 44099 is the left sample of the last frame.
    EXPECT_EQ(whole[2 * 44099], 10000) << "no fade unless the schedule asks for one";

    schedule.fadeStart = 22050;
    const std::vector<std::int16_t> faded = mix(schedule, sound);
    ASSERT_EQ(faded.size(), 2u * 44100);
    EXPECT_EQ(faded[2 * 22049], 10000);
    EXPECT_EQ(faded[2 * 22050 + 1], 10000) << "both sides, from full";
    // Worked: the fade runs from frame 22050 to 44100, 22050 frames long; frame 33075 lies
    // halfway, so 10000 falls to 5000, with 1 allowed for rounding.
    EXPECT_NEAR(faded[2 * 33075], 5000, 1) << "halfway down";
    EXPECT_LE(faded[2 * 44099], 1) << "to silence at the end";
    // Stepping by 2 compares each frame's left sample with the next frame's; stopping at `i + 2 <
    // size` keeps the index in range.
    for (std::size_t i = 2 * 22050; i + 2 < faded.size(); i += 2)
        EXPECT_GE(faded[i], faded[i + 2]) << "never rising, at " << i / 2;
}

} // namespace
} // namespace tovarel
