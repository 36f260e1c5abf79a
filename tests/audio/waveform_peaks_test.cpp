// The outline of a sound: column extremes of known signals at 8 and 16 bits, mono and stereo,
// column bounds, bounded work per step, sounds that end early, and files that do not open.
#include "audio/audio_library.h"
#include "audio/waveform_peaks.h"
#include "tests/support/audio_files.h"
#include "tests/support/swf_builder.h"
#include "tests/support/test_files.h"

#include <climits>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

namespace tovarel {

// Lives in tovarel, beside WaveformPeak, so googletest finds it by argument-dependent lookup and
// failed comparisons print columns as {min, max}.
inline void PrintTo(const WaveformPeak& peak, std::ostream* out) { *out << '{' << peak.min << ", " << peak.max << '}'; }

namespace {

using Peaks = std::vector<WaveformPeak>;

// `count` columns of the same extremes.
Peaks repeated(std::size_t count, WaveformPeak peak) { return Peaks(count, peak); }

// Takes first by value and appends to it, so calls can nest on temporaries.
Peaks concat(Peaks first, const Peaks& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// All the work is in step. Asking for INT_MAX blocks per call and looping until step returns false
// yields every column, which is then copied out.
Peaks computeAll(WaveformPeaks& peaks) {
    while (peaks.step(INT_MAX)) {
    }
    return Peaks(peaks.peaks().begin(), peaks.peaks().end());
}

class WaveformPeaksTest : public ::testing::Test {
protected:
    // Every test decodes through the audio library, so a start that is not Ready stops the test
    // before any source is made.
    void SetUp() override { ASSERT_EQ(startAudioLibrary(), AudioLibraryStart::Ready); }

    // A WAV file whose sample for (frame, channel) is `sample` (a byte for 8 bits).
    std::string writeSignal(const std::string& name, int bits, int channels, int frames,
                            const std::function<int(int frame, int channel)>& sample) {
        // Values are laid out frame by frame with channels interleaved, always at 11025 Hz. For 8
        // bits each value is stored as a byte.
        const std::string path = folder.file(name);
        std::vector<int> values;
        for (int frame = 0; frame < frames; ++frame)
            for (int channel = 0; channel < channels; ++channel)
                values.push_back(sample(frame, channel));
        if (bits == 8)
            testing::writeWav8(path, std::vector<std::uint8_t>(values.begin(), values.end()), channels, 11025);
        else
            testing::writeWav16(path, testing::Samples(values.begin(), values.end()), channels, 11025);
        return path;
    }

    testing::TempFolder folder;
};

TEST_F(WaveformPeaksTest, ColumnsHoldTheExtremesOfKnownSignals) {
    // 8-bit bytes appear scaled as (byte − 128) × 256, so 192 gives 16384, 64 gives −16384, 255
    // gives 32512 and 0 gives −32768. Each column's extremes cover both channels, so a silent
    // channel pulls the range to include 0. In the bounds case, frame 400 is the last of column 3
    // and 401 the first of column 4.
    const struct {
        const char* name;
        int bits, channels, frames, columns;
        std::function<int(int, int)> sample;
        Peaks expected;
    } cases[] = {
        {"16-bit mono square wave", 16, 1, 4000, 8, [](int f, int) { return (f / 25) % 2 ? -12000 : 12000; },
         repeated(8, {-12000, 12000})},
        // Left sounds in the first half, right in the second: each column shows both channels.
        {"16-bit stereo", 16, 2, 3000, 6,
         [](int f, int c) { return c == 0 ? (f < 1500 ? 5000 : 0) : (f < 1500 ? 0 : -7000); },
         concat(repeated(3, {0, 5000}), repeated(3, {-7000, 0}))},
        {"8-bit mono square wave", 8, 1, 2400, 4, [](int f, int) { return (f / 10) % 2 ? 64 : 192; },
         repeated(4, {-16384, 16384})},
        {"8-bit stereo, full scale", 8, 2, 2000, 2,
         [](int f, int c) { return c == 0 ? (f < 1000 ? 255 : 128) : (f < 1000 ? 128 : 0); },
         Peaks{{0, 32512}, {-32768, 0}}},
        {"16-bit stereo silence", 16, 2, 5000, 10, [](int, int) { return 0; }, repeated(10, {})},
        {"8-bit silence", 8, 1, 5000, 3, [](int, int) { return 128; }, repeated(3, {})},
        // 1003 frames in 10 columns start at 0, 100, 200, 300, 401, 501, 601, 702, 802, 902.
        {"clicks on column bounds", 16, 1, 1003, 10,
         [](int f, int) { return f == 400 ? 1111 : f == 401 ? -2222 : f == 1002 ? 3333 : 0; },
         concat(concat(repeated(3, {}), Peaks{{0, 1111}, {-2222, 0}}), concat(repeated(4, {}), Peaks{{0, 3333}}))},
        {"fewer frames than columns", 16, 1, 3, 10, [](int f, int) { return (f - 1) * 300; },
         Peaks{{-300, -300}, {0, 0}, {300, 300}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = writeSignal(std::string(c.name) + ".wav", c.bits, c.channels, c.frames, c.sample);
        WaveformPeaks peaks;
        ASSERT_TRUE(peaks.open(createAudioSource(), path, c.columns));
        // The column count is the size of the expected list, not the request: 3 frames asked for
        // 10 columns get 3, one frame each.
        EXPECT_EQ(peaks.columnCount(), static_cast<int>(c.expected.size()));
        EXPECT_EQ(peaks.totalFrames(), static_cast<std::uint64_t>(c.frames));
        EXPECT_EQ(peaks.sampleRate(), 11025);
        // open decodes nothing, so finished stays false until steps have produced every column.
        EXPECT_FALSE(peaks.finished());
        EXPECT_EQ(computeAll(peaks), c.expected);
        EXPECT_TRUE(peaks.finished());
    }
}

// Each step decodes at most the blocks it is given, and the columns appear in order as it goes.
TEST_F(WaveformPeaksTest, StepsDoBoundedWorkAndColumnsGrowInOrder) {
    // Left is f/2 and right is −f/2, so the last frame, 44099, gives the extremes 22049 and −22049
    // in the last column. 200 columns over 44100 frames is 220.5 frames each.
    const int frames = 44100, columns = 200;
    const std::string path = writeSignal("ramp.wav", 16, 2, frames, [](int f, int c) { return c == 0 ? f / 2 : -f / 2; });
    WaveformPeaks whole;
    ASSERT_TRUE(whole.open(createAudioSource(), path, columns));
    const Peaks expected = computeAll(whole);
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(columns));
    EXPECT_EQ(expected.back(), (WaveformPeak{-22049, 22049}));

    WaveformPeaks stepped;
    ASSERT_TRUE(stepped.open(createAudioSource(), path, columns));
    std::size_t previous = 0;
    int calls = 0;
    // One block per call. Columns may only grow, by at most 6 at a time, and after every call they
    // must be a prefix of the full run.
    for (bool more = true; more;) {
        more = stepped.step(1);
        ++calls;
        const auto now = stepped.peaks();
        ASSERT_GE(now.size(), previous);
        // One block of 1152 frames completes at most 1152 / 220.5 + 1 columns.
        EXPECT_LE(now.size() - previous, 6u);
        EXPECT_TRUE(std::equal(now.begin(), now.end(), expected.begin())) << "after " << calls << " steps";
        previous = now.size();
        EXPECT_EQ(stepped.finished(), !more);
    }
    // The call count is frames divided by the block size, rounded up. The call that decodes the
    // last, partial block is the one that returns false, with no extra empty call.
    EXPECT_EQ(calls, (frames + kAudioBlockFrames - 1) / kAudioBlockFrames) << "done with the block that ends the sound";
    // Once finished, further steps do nothing and the 200 columns stay.
    EXPECT_FALSE(stepped.step(1));
    EXPECT_EQ(stepped.peaks().size(), static_cast<std::size_t>(columns));
}

// Delivers `delivered` frames of a constant sample while announcing `announced`.
class ConstantSource final : public AudioSource {
public:
    // length_ is announced × 2, matching 2 bytes per 16-bit mono frame, so the source announces
    // one length and delivers another.
    ConstantSource(std::uint64_t announced, std::uint64_t delivered) : delivered_(delivered) {
        length_ = announced * 2;
        sampleRate_ = 8000;
        sourceChannels_ = outputChannels_ = 1;
        bitsPerSample_ = 16;
        bytesPerSample_ = 2;
    }
    void close() override {}
    // Ignores its arguments. Returning 1 lets WaveformPeaks::open accept the source in the test
    // below.
    int open(const std::string&, int) override { return 1; }
    // Fills only the left buffer, with up to one block of the value 1000. It returns 0 once
    // delivered_ is used up, which ends the sound.
    int read(void* left, void*) override {
        const auto count = static_cast<int>(std::min<std::uint64_t>(kAudioBlockFrames, delivered_));
        std::fill_n(static_cast<std::int16_t*>(left), count, std::int16_t{1000});
        delivered_ -= static_cast<std::uint64_t>(count);
        return count;
    }

private:
    // Frames still to hand out.
    std::uint64_t delivered_;
};

// The 3 columns are split from the announced 3000 frames, 1000 each. Ending after 1000 frames
// fills only column 0 and leaves the others empty. Delivering 9000 frames still yields exactly 3
// columns.
TEST_F(WaveformPeaksTest, SoundsLongerOrShorterThanAnnouncedKeepTheAnnouncedColumns) {
    const struct {
        const char* name;
        std::uint64_t announced, delivered;
        Peaks expected;
    } cases[] = {
        {"ends at a third", 3000, 1000, concat(repeated(1, {1000, 1000}), repeated(2, {}))},
        {"goes on past its length", 3000, 9000, repeated(3, {1000, 1000})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WaveformPeaks peaks;
        // The path is empty because ConstantSource ignores it.
        ASSERT_TRUE(peaks.open(std::make_unique<ConstantSource>(c.announced, c.delivered), "", 3));
        EXPECT_EQ(computeAll(peaks), c.expected);
    }
}

// Each case first opens a good sound, then fails a second open. The failure must drop the earlier
// state: finished, no step work, no columns, zero frames.
TEST_F(WaveformPeaksTest, FilesWithoutSoundFailToOpenAndLeaveNothingToDo) {
    const std::string text = folder.file("notes.wav"), empty = folder.file("empty.wav");
    ASSERT_TRUE(testing::writeFile(text, testing::Bytes{'n', 'o', 't', ' ', 'a', 'u', 'd', 'i', 'o'}));
    // A WAV with a header but no samples.
    testing::writeWav16(empty, {}, 1, 8000);
    const std::string sound = writeSignal("sound.wav", 16, 1, 100, [](int, int) { return 500; });
    const struct {
        const char* name;
        std::string path;
        bool hasSource;
        int columns;
    } cases[] = {
        {"missing file", folder.file("missing.wav"), true, 10},
        {"text named .wav", text, true, 10},
        {"no samples", empty, true, 10},
        {"no decoder", sound, false, 10},
        {"no columns", sound, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WaveformPeaks peaks;
        // What was open before is dropped too.
        ASSERT_TRUE(peaks.open(createAudioSource(), sound, 4));
        // Passes a null source for the no-decoder case.
        EXPECT_FALSE(peaks.open(c.hasSource ? createAudioSource() : nullptr, c.path, c.columns));
        EXPECT_TRUE(peaks.finished());
        EXPECT_FALSE(peaks.step(10));
        EXPECT_TRUE(peaks.peaks().empty());
        EXPECT_EQ(peaks.columnCount(), 0);
        EXPECT_EQ(peaks.totalFrames(), 0u);
    }
}

} // namespace
} // namespace tovarel
