// What the Merge MP3 window shows and decides, without the window.
#include "tools/merge_rows.h"

#include <gtest/gtest.h>

namespace tovarel {
namespace {

// Builds a 16-bit sound whose path ends in the last digit of `count` and in .mp3 or .wav after
// `mp3`, so sound(22050, 1, 1001) is "/music/game/level_001.mp3"; the two flags are stored as 0 or
// 1.
SoundElement sound(std::uint32_t rate, std::int16_t channels, std::uint32_t count, bool mp3 = true, bool written = true) {
    return {.channels = channels, .bitsPerSample = 16, .sampleRate = rate, .sampleCount = count, .isMp3 = mp3 ? 1 : 0,
            .path = "/music/game/level_00" + std::to_string(count % 10) + (mp3 ? ".mp3" : ".wav"), .written = written ? 1 : 0, .identity = {}};
}

TEST(MergeRowsTest, RowTexts) {
    // 44100 * 75 samples at 44100 Hz last 75 s, shown as 00:01:15; the cells run number, file
    // name, time, rate, channels, bits, full path.
    EXPECT_EQ(mergeRowCells(0, sound(44100, 2, 44100 * 75)).texts(),
              (std::vector<std::string>{"1", "level_000.mp3", "00:01:15", "44.1 kHz", "Stereo", "16", "/music/game/level_000.mp3"}));
    // 1001 samples at 22050 Hz last about 0.05 s, which still shows as a whole second.
    EXPECT_EQ(mergeRowCells(4, sound(22050, 1, 1001))[MergeColumn::Time], "00:00:01") << "shorter than a second shows one second";
    // Row index 4 shows as number 5.
    EXPECT_EQ(mergeRowCells(4, sound(22050, 1, 1001))[MergeColumn::Number], "5");
    // 11025 * 3661 samples at 11025 Hz are 3661 s: one hour, one minute and one second.
    EXPECT_EQ(mergeRowCells(0, sound(11025, 1, 11025 * 3661))[MergeColumn::Time], "01:01:01");
    // The single decimal stays even when it is zero: 11025 Hz reads 11.0 kHz.
    EXPECT_EQ(mergeRowCells(0, sound(11025, 1, 5))[MergeColumn::Rate], "11.0 kHz");
    EXPECT_EQ(mergeRowCells(0, sound(0, 1, 5))[MergeColumn::Time], "--:--:--") << "no division by a zero rate";

    // A source row's count covers the MP3 and the WAV sound alike.
    SourceFile file{.row = 0, .kind = SourceKind::Flv, .path = "/videos/intro.flv", .sounds = {sound(22050, 1, 1), sound(22050, 1, 2, false)}};
    EXPECT_EQ(mergeSourceCells(2, file).texts(), (std::vector<std::string>{"3", "intro.flv", "2 Sound(s)", "/videos/intro.flv"}))
        << "MP3 and WAV sounds alike are counted";
}

// Only sounds that are both MP3 and written count; they come back as pointers into `sounds` in
// their order, skipping the WAV at index 1 and the unwritten MP3 at index 2.
TEST(MergeRowsTest, OnlyWrittenMp3FilesCanBeAdded) {
    SourceFile file;
    file.sounds = {sound(22050, 1, 1), sound(22050, 1, 2, false), sound(22050, 1, 3, true, false), sound(44100, 2, 4)};
    const auto files = producedMp3Files(file);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], &file.sounds[0]);
    EXPECT_EQ(files[1], &file.sounds[3]);
    // A source with only a WAV yields nothing.
    file.sounds = {sound(22050, 1, 2, false)};
    EXPECT_TRUE(producedMp3Files(file).empty());
}

TEST(MergeRowsTest, ButtonsFollowRowsAndSelection) {
    const struct {
        int rows, selected;
        MergeListButtons buttons;
    } cases[] = {
        {0, 0, {}},
        {1, 0, {.removeAll = true}},
        {1, 1, {.playMp3 = true, .up = true, .down = true, .remove = true, .removeAll = true}},
        {2, 0, {.merge = true, .removeAll = true}},
        {5, 3, {.merge = true, .playMp3 = true, .up = true, .down = true, .remove = true, .removeAll = true}},
    };
    // From the table: Merge needs two rows, Remove All one row, and Play, Up, Down and Remove a
    // selected row.
    for (const auto& c : cases)
        EXPECT_EQ(mergeListButtons(c.rows, c.selected), c.buttons) << c.rows << " rows, " << c.selected << " selected";
}

// Applies a move to row labels and selection flags, as the list does.
void apply(const RowMove& move, std::string& labels, std::vector<bool>& selected) {
    // Swaps run in the move's order, and each one swaps the selection flags along with the labels,
    // so the selection follows the rows.
    for (const auto& [a, b] : move.swaps) {
        std::swap(labels[static_cast<std::size_t>(a)], labels[static_cast<std::size_t>(b)]);
        const bool flag = selected[static_cast<std::size_t>(a)];
        selected[static_cast<std::size_t>(a)] = selected[static_cast<std::size_t>(b)];
        selected[static_cast<std::size_t>(b)] = flag;
    }
}

// Each case moves the rows "abcdef"; in "two blocks up" b rises over a and the block d, e rises
// over c, giving "badecf".
TEST(MergeRowsTest, MovesKeepBlocksTogetherAndSelected) {
    const struct {
        const char* name;
        bool up;
        std::vector<int> selected;
        std::string after;               // rows "abcdef" after the move
        std::vector<bool> selectedAfter; // empty: no move
        // renumberFrom is the top row the move touches and scrollTo the row to bring into view:
        // the top row in the up cases, and row 4 when rows 2 and 3 sink.
        int renumberFrom, scrollTo;
    } cases[] = {
        {"block up", true, {2, 3}, "acdbef", {false, true, true, false, false, false}, 1, 1},
        {"two blocks up", true, {1, 3, 4}, "badecf", {true, false, true, true, false, false}, 0, 0},
        {"row 0 blocks up", true, {0, 3}, "abcdef", {}, 0, 0},
        {"block down", false, {2, 3}, "abecdf", {false, false, false, true, true, false}, 2, 4},
        {"last row blocks down", false, {1, 5}, "abcdef", {}, 0, 0},
        {"nothing selected", true, {}, "abcdef", {}, 0, 0},
    };
    for (const auto& c : cases) {
        // planMoveDown needs the row count, 6, to know which row is last.
        const auto move = c.up ? planMoveUp(c.selected) : planMoveDown(c.selected, 6);
        // An empty expected selection marks a case where no move is planned at all, so a block is
        // never moved in part.
        ASSERT_EQ(move.has_value(), !c.selectedAfter.empty()) << c.name;
        if (!move)
            continue;
        std::string labels = "abcdef";
        std::vector<bool> selected(6, false);
        for (const int row : c.selected)
            selected[static_cast<std::size_t>(row)] = true;
        apply(*move, labels, selected);
        EXPECT_EQ(labels, c.after) << c.name;
        EXPECT_EQ(selected, c.selectedAfter) << c.name;
        EXPECT_EQ(move->renumberFrom, c.renumberFrom) << c.name;
        EXPECT_EQ(move->scrollTo, c.scrollTo) << c.name;
    }
}

// Only sample rate, bits per sample and channels count; fewer than two sounds never differ.
TEST(MergeRowsTest, EncodingParametersAreRateSizeAndChannels) {
    SoundElement a = sound(44100, 2, 1), b = a, c = a;
    EXPECT_FALSE(encodingParametersDiffer({&a, &b, &c}));
    EXPECT_FALSE(encodingParametersDiffer({&a}));
    EXPECT_FALSE(encodingParametersDiffer({}));
    c.sampleCount = 99;
    c.path = "/other.mp3";
    EXPECT_FALSE(encodingParametersDiffer({&a, &b, &c})) << "length and name do not count";
    // Unary + turns each captureless lambda into a plain function pointer, so the three share one
    // type and fit one initializer list.
    for (auto change : {+[](SoundElement& s) { s.sampleRate = 22050; }, +[](SoundElement& s) { s.bitsPerSample = 8; },
                        +[](SoundElement& s) { s.channels = 1; }}) {
        SoundElement other = a;
        change(other);
        // Changing one of the three on a single sound among equal ones is enough.
        EXPECT_TRUE(encodingParametersDiffer({&a, &b, &other}));
    }
}

} // namespace
} // namespace tovarel
