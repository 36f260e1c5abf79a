// The soundtrack window: its lanes worked out from the cues (streams first, a bar for each
// instance, loops and envelopes, frame numbers from 1), and the window a user gets from the
// file menu, which plays the soundtrack and moves with it.
#include "app/convert_progress_window.h"
#include "tests/gui/fake_preview_player.h"
#include "tests/gui/main_window_fixture.h"
#include "tests/gui/screenshot.h"
#include "tests/support/avm1_assembler.h"
#include "tests/support/sample_movies.h"
#include "tests/support/signals.h"
#include "tests/support/swf_sound_tags.h"
#include "tools/soundtrack_window.h"
#include "ui/soundtrack_chart.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>

namespace tovarel::testing {
namespace {

namespace fs = std::filesystem;

// `segment` is the length of one pass of the sound: for example, an end of 30,000 with a segment
// of 10,000 makes three passes.
SoundCue cue(bool stream, std::uint16_t id, std::uint16_t timeline, std::uint64_t start, std::uint64_t end, std::uint64_t segment) {
    SoundCue made;
    made.stream = stream;
    made.id = id;
    made.timeline = timeline;
    made.start = start;
    made.end = end;
    made.segment = segment;
    return made;
}

TEST(SoundtrackPictureTest, LanesBarsLoopsEnvelopesAndTheRuler) {
    SoundCue fading = cue(false, 7, 0, 44100, 88200, 44100);
    // Sound 7 runs from 44,100 to 88,200 of 441,000 samples, so its bar spans 0.1 to 0.2. Each
    // point's first value is an offset into the sound and the other two are the two levels.
    fading.style.envelope = {{0, 32768, 0}, {22050, 0, 32768}};
    // The stream is listed second but must come out as the first lane. Both cues of sound 3, on
    // the main timeline and on timeline 40, share one lane.
    const std::vector<SoundCue> cues = {
        cue(false, 3, 0, 0, 30000, 10000),  // three loops
        cue(true, 0, 0, 0, 441000, 441000), // the main stream
        fading,
        cue(false, 3, 40, 220500, 230500, 10000), // sound 3 again, from a sprite
    };
    // 10 s at 12 fps: 120 frames, numbered every 20.
    const SoundtrackPicture picture = soundtrackPicture(cues, 441000, 12 << 8, 120);
    ASSERT_EQ(picture.lanes.size(), 3u);
    EXPECT_EQ(picture.lanes[0].label, "Stream of the main timeline");
    EXPECT_TRUE(picture.lanes[0].stream);
    EXPECT_EQ(picture.lanes[1].label, "Sound 3");
    EXPECT_EQ(picture.lanes[2].label, "Sound 7");
    ASSERT_EQ(picture.lanes[1].bars.size(), 2u);
    // The second instance of sound 3 starts at 220,500 / 441,000 = 0.5.
    EXPECT_DOUBLE_EQ(picture.lanes[1].bars[1].start, 0.5);
    // Three passes give two loop starts, at 10,000 and 20,000 samples; the first pass starts at
    // the bar's own start.
    EXPECT_EQ(picture.lanes[1].bars[0].loopStarts, (std::vector<double>{10000.0 / 441000, 20000.0 / 441000}));
    const std::vector<ChartEnvelopePoint>& envelope = picture.lanes[2].bars[0].envelope;
    ASSERT_EQ(envelope.size(), 4u) << "held from the bar's start and to its end";
    // Offset 0 lands at the bar's start, 44,100 / 441,000 = 0.1. The levels of 0 in the two given
    // points show on the right of envelope[1] and the left of envelope[2].
    EXPECT_DOUBLE_EQ(envelope[1].at, 0.1);
    EXPECT_DOUBLE_EQ(envelope[1].right, 0.0);
    EXPECT_DOUBLE_EQ(envelope[2].left, 0.0);
    EXPECT_DOUBLE_EQ(envelope[3].at, 0.2);
    QStringList ticks;
    for (const ChartTick& tick : picture.ticks)
        ticks << tick.label;
    // Frame indices 0, 20, … 100 are labelled from 1. The "61" tick is frame 60: 60 / 120 = 0.5 of
    // the width, the same 5 s as 220,500 samples.
    EXPECT_EQ(ticks, (QStringList{"1", "21", "41", "61", "81", "101"}));
    EXPECT_DOUBLE_EQ(picture.ticks[3].at, 0.5);

    // A movie of 2 frames holding on its last while its music plays 10 s: the ruler goes on.
    const SoundtrackPicture held = soundtrackPicture({cue(false, 3, 0, 0, 441000, 44100)}, 441000, 12 << 8, 2);
    ASSERT_FALSE(held.ticks.empty());
    EXPECT_EQ(held.ticks.back().label, "101");

    // With no frame rate and no frames, the ruler counts time instead of frames.
    const SoundtrackPicture track = soundtrackPicture({cue(true, 0, 0, 0, 44100 * 75, 44100 * 75)}, 44100 * 75, 0, 0);
    EXPECT_EQ(track.ticks.front().label, "00:00") << "a track's ruler shows seconds";
    EXPECT_EQ(track.ticks.back().label, "01:10");
}

class SoundtrackWindowTest : public MainWindowTest {
protected:
    SoundtrackWindowTest() {
        // Every preview window the application opens gets a FakePlayer that records into
        // playerCalls, and player_ follows the most recently created one.
        setPreviewPlayerFactoryForTesting([this] {
            auto player = std::make_unique<FakePlayer>(playerCalls);
            player_ = player.get();
            return player;
        });
    }
    // The factory is cleared with an empty function so no later window calls a lambda that still
    // holds this fixture's `this`.
    ~SoundtrackWindowTest() override { setPreviewPlayerFactoryForTesting({}); }

    // The first visible preview window with that title among the top-level widgets, or nullptr if
    // there is none.
    SoundPreviewWindow* shownWindow(const QString& title) const {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* preview = qobject_cast<SoundPreviewWindow*>(top); preview && preview->isVisible() && preview->windowTitle() == title)
                return preview;
        return nullptr;
    }

    QStringList playerCalls;
    FakePlayer* player_ = nullptr;
};

// From the file menu: the soundtrack is written, its window shows a lane for each sound and plays
// it; the marker follows the player, a click on a lane plays from there.
TEST_F(SoundtrackWindowTest, SavingShowsTheLanesAndPlays) {
    SoundStyle twice;
    // Two passes give one loop start in the chart.
    twice.loops = 2;
    SwfBuilder movie;
    MovieHeader header;
    // 12 fps over 24 frames makes a 2-second movie.
    header.frameRate = 12 << 8;
    header.frameCount = 24;
    movie.header(header);
    const Samples low = chime(330, 0.5, 22050), high = chime(880, 0.3, 22050);
    movie.add(defineSoundTag(1, soundFormatByte(SoundFormat::PcmLittleEndian, 2, true, false), static_cast<std::uint32_t>(low.size()),
                             littleEndianBytes(low)));
    movie.add(defineSoundTag(2, soundFormatByte(SoundFormat::PcmLittleEndian, 2, true, false), static_cast<std::uint32_t>(high.size()),
                             littleEndianBytes(high)));
    // Sound 3 is defined but no frame starts it; it is what the message below counts.
    movie.add(defineSoundTag(3, soundFormatByte(SoundFormat::PcmLittleEndian, 2, true, false), static_cast<std::uint32_t>(high.size()),
                             littleEndianBytes(high))); // started by no frame
    for (int frame = 0; frame < 24; ++frame) {
        // Sound 1 starts at frames 0 and 12 (0 s and 1 s), which gives its lane two bars. Sound 2
        // starts once, at frame 6.
        if (frame == 0 || frame == 12)
            movie.add(startSoundTag(1));
        if (frame == 6)
            movie.add(startSoundTag(2, twice));
        movie.add(tag(SwfTag::ShowFrame, {}));
    }
    movie.add(tag(SwfTag::End, {}));
    addFiles({put("cartoon.swf", movie.build(SwfCompression::Zlib))});
    selectSource("cartoon.swf");
    window->show();
    window->runCommand(CommandId::SaveSoundtrackWav);

    // The soundtrack is named after the movie with "_soundtrack", and the preview window carries
    // that name as its title.
    SoundPreviewWindow* shown = shownWindow("cartoon_soundtrack.wav");
    ASSERT_NE(shown, nullptr) << dialogs.messages.join("; ").toStdString();
    EXPECT_TRUE(fs::exists(folder.file("cartoon_soundtrack.wav")));
    auto* chart = shown->findChild<SoundtrackChart*>();
    ASSERT_NE(chart, nullptr);
    // Only the two sounds that frames start get lanes.
    ASSERT_EQ(chart->lanes().size(), 2u);
    EXPECT_EQ(chart->lanes()[0].bars.size(), 2u);
    EXPECT_EQ(chart->lanes()[1].bars[0].loopStarts.size(), 1u);
    EXPECT_EQ(chart->ticks().front().label, "1");
    EXPECT_EQ(shown->messageLabel()->text(),
              "1 sound(s) of the movie that no frame or script starts are not in the soundtrack: buttons or keys may start them.");

    shown->togglePlaying();
    EXPECT_TRUE(playerCalls.contains("play"));
    ASSERT_NE(player_, nullptr);
    player_->reportDuration(2000);
    player_->reportPosition(1000);
    // 5 pixels below the ruler, so the click lands on the lanes rather than on the ruler.
    const QPoint atMiddle(chart->xAt(0.75), SoundtrackChart::kRulerHeight + 5);
    QTest::mouseClick(chart, Qt::LeftButton, {}, atMiddle);
    const QStringList moves = playerCalls.filter("setPosition ");
    ASSERT_EQ(moves.size(), 1) << playerCalls.join(", ").toStdString();
    // Three quarters of the 2,000 ms duration is 1,500 ms. The 10 ms margin allows for the click
    // landing on a whole pixel.
    EXPECT_NEAR(moves.front().section(' ', 1).toDouble(), 1500, 10) << "three quarters in, to the pixel";
    // The event loop runs briefly before the next position report.
    QTest::qWait(50);
    player_->reportPosition(500);
    saveScreenshot(*shown, "soundtrack-window");
    shown->close();
}

// A frame script starts the sound: its lane says so, its bar is dashed, and the note counts the
// script call that was not understood.
TEST_F(SoundtrackWindowTest, SoundsStartedByScriptsAreMarked) {
    SwfBuilder movie;
    MovieHeader header;
    header.frameRate = 12 << 8;
    header.frameCount = 12;
    movie.version(8).header(header);
    const Samples tone = chime(440, 0.4, 22050);
    movie.add(defineSoundTag(1, soundFormatByte(SoundFormat::PcmLittleEndian, 2, true, false), static_cast<std::uint32_t>(tone.size()),
                             littleEndianBytes(tone)));
    movie.add(namesTag(SwfTag::ExportAssets, {{1, "tune"}}));
    Avm1Code script;
    // The script makes a Sound, attaches the exported "tune", starts it, and then calls "mystery",
    // which is defined nowhere.
    script.setNew("s", "Sound").callMethod("s", "attachSound", {"tune"}).callMethod("s", "start").callFunction("mystery");
    // The action tag comes before the first ShowFrame, so the script runs on frame 1.
    movie.add(doActionTag(script));
    for (int frame = 0; frame < 12; ++frame)
        movie.add(tag(SwfTag::ShowFrame, {}));
    movie.add(tag(SwfTag::End, {}));
    addFiles({put("scripted.swf", movie.build(SwfCompression::Zlib))});
    selectSource("scripted.swf");
    window->show();
    window->runCommand(CommandId::SaveSoundtrackWav);

    SoundPreviewWindow* shown = shownWindow("scripted_soundtrack.wav");
    ASSERT_NE(shown, nullptr) << dialogs.messages.join("; ").toStdString();
    auto* chart = shown->findChild<SoundtrackChart*>();
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(chart->lanes().size(), 1u);
    EXPECT_EQ(chart->lanes()[0].label, "Sound 1, started by a script");
    ASSERT_EQ(chart->lanes()[0].bars.size(), 1u);
    // `script` marks the bar started by a script.
    EXPECT_TRUE(chart->lanes()[0].bars[0].script);
    EXPECT_EQ(shown->messageLabel()->text(),
              "1 script call(s) of the movie were not understood: sounds they start may be missing.");
    saveScreenshot(*shown, "soundtrack-window-script");
    shown->close();
}

// Cancel in the progress window: no soundtrack, no message, no window; the main window takes input.
TEST_F(SoundtrackWindowTest, CancelLeavesNothing) {
    addFiles({put("long.swf", startedSoundMovie(3.0))});
    selectSource("long.swf");
    window->show();
    // A zero-delay single shot fires only once the event loop runs, which happens inside
    // runCommand while the progress window is up. It clicks Cancel only if that window exists.
    QTimer::singleShot(0, window.get(), [this] {
        if (window->progressWindow())
            window->progressWindow()->cancelButton()->click();
    });
    window->runCommand(CommandId::SaveSoundtrackMp3);
    // After Cancel, no partial file is left behind.
    EXPECT_FALSE(fs::exists(folder.file("long_soundtrack.mp3")));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("; ").toStdString();
    EXPECT_EQ(shownWindow("long_soundtrack.mp3"), nullptr);
    EXPECT_TRUE(window->isEnabled());
}

TEST_F(SoundtrackWindowTest, AMovieThatPlaysNothingSaysWhy) {
    // A 0.2 s PCM movie whose timelines and scripts start no sound.
    addFiles({put("quiet.swf", pcmMovie(0.2))});
    selectSource("quiet.swf");
    // The warning comes without the window ever being shown.
    window->runCommand(CommandId::SaveSoundtrackMp3);
    EXPECT_EQ(dialogs.messages, QStringList{"warning: The soundtrack could not be saved: nothing plays on the movie's timelines "
                                            "or from its scripts (sounds started by buttons or keys are not played)."});
    EXPECT_FALSE(fs::exists(folder.file("quiet_soundtrack.mp3")));
}

} // namespace
} // namespace tovarel::testing
