// The sound preview: the outline stretched or squeezed to its width and drawn as it is worked out, the Play/Pause button, seeking by
// clicking and dragging on the outline, the times shown, errors shown in the window, Escape, and
// a screenshot.
#include "tests/gui/fake_preview_player.h"
#include "tests/gui/screenshot.h"
#include "tests/support/audio_files.h"
#include "tests/support/swf_builder.h"
#include "tests/support/test_files.h"
#include "tools/sound_preview_window.h"
#include "ui/waveform_view.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <ostream>

// Readable failure messages for Qt texts.
static void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace tovarel {
namespace {

using testing::FakePlayer;

// Sample rate of every WAV these tests write: the 72-second tune holds 72 × 8000 = 576,000
// samples.
constexpr std::uint32_t kRate = 8000;

// Whether the drawn outline reaches `level` (of full scale, up or down) at a part of the sound.
bool reaches(WaveformView& view, double fraction, double level) {
    const QImage image = view.grab().toImage();
    // Row for `level` when the outline keeps 8 pixels from the top and bottom edges: at height 60,
    // the centre is 30 and the reach is 22, so +0.4 gives lround(21.2) = 21 and -0.4 gives
    // lround(38.8) = 39.
    const int y = static_cast<int>(std::lround(view.height() / 2.0 - level * (view.height() / 2.0 - 8)));
    // Any colour other than the background at that pixel counts as reached, so the check does not
    // depend on which colour the outline is drawn in.
    return image.pixelColor(view.xAt(fraction), y) != view.palette().color(QPalette::Base);
}

TEST(WaveformViewTest, ColumnsAreStretchedOrSqueezedToTheWidth) {
    // The loud column spans ±0.8, past the ±0.4 rows the checks probe; quiet is a
    // default-constructed column.
    const WaveformColumn loud{-0.8f, 0.8f}, quiet{};
    std::vector<WaveformColumn> click(1000, quiet);
    // At 201 pixels each pixel covers about five of the thousand columns, so the single loud
    // column at 0.6 shows only if squeezing keeps the peak of the columns it merges.
    click[600] = loud;
    const struct {
        const char* name;
        std::vector<WaveformColumn> columns;
        std::vector<double> loudAt, quietAt; // parts of the sound
    } cases[] = {
        {"fewer columns than pixels", {loud, quiet, quiet, loud}, {0.1, 0.2, 0.8, 0.95}, {0.3, 0.45, 0.55, 0.7}},
        {"one loud column among a thousand", click, {0.6}, {0.3, 0.59, 0.61, 0.9}},
    };
    // In the first case each of the four columns is stretched over about 50 pixels, so 0.1 and 0.2
    // fall in the first loud column and 0.8 and 0.95 in the last. The quiet probes at 0.59 and
    // 0.61 require the click to stay narrow.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WaveformView view;
        // At a height of 60, the ±0.4 probes read rows 21 and 39.
        view.resize(201, 60);
        // The total must be known before any column arrives, because it fixes where each later
        // column lands across the width.
        view.startOutline(static_cast<int>(c.columns.size()));
        view.appendColumns(c.columns);
        // Loud parts must reach both above and below the centre; quiet parts must reach neither.
        for (const double part : c.loudAt)
            EXPECT_TRUE(reaches(view, part, 0.4) && reaches(view, part, -0.4)) << part;
        for (const double part : c.quietAt)
            EXPECT_FALSE(reaches(view, part, 0.4) || reaches(view, part, -0.4)) << part;
    }

    // Columns arrive in parts; what has not arrived is flat, and columns past the total are dropped.
    WaveformView view;
    view.resize(201, 60);
    // With four expected columns, each takes a quarter of the width.
    view.startOutline(4);
    const std::vector<WaveformColumn> first(2, loud), rest(3, loud);
    view.appendColumns(first);
    // The two columns delivered cover the first half, so 0.25 is drawn and 0.75 is still flat.
    EXPECT_TRUE(reaches(view, 0.25, 0.4));
    EXPECT_FALSE(reaches(view, 0.75, 0.4));
    // Five columns in all are offered against a total of four, so the last one is dropped and the
    // count stops at 4.
    view.appendColumns(rest);
    EXPECT_EQ(view.knownColumns(), 4);
    EXPECT_TRUE(reaches(view, 0.75, 0.4));
}

class SoundPreviewWindowTest : public ::testing::Test {
protected:
    // A window on `path` with a fake player (kept in `player`).
    std::unique_ptr<SoundPreviewWindow> open(const std::string& path) {
        // The fake appends each call it receives to `calls`, so tests can check the order of play,
        // pause and seek requests.
        auto fake = std::make_unique<FakePlayer>(calls);
        // The raw pointer is taken before ownership moves into the window, so the test can still
        // drive the fake afterwards.
        player = fake.get();
        auto window = std::make_unique<SoundPreviewWindow>(nullptr, QString::fromStdString(path), std::move(fake));
        window->show();
        return window;
    }

    // A 72-second tune: plucked notes of three seconds.
    std::string writeTune() const {
        // Static, so the tune is generated once and shared by every test that writes it: 24 notes
        // of 3 s each make the 72 s.
        static const testing::Samples tune = testing::melody(
            {60, 64, 67, 72, 67, 64, 62, 65, 69, 74, 69, 65, 64, 67, 71, 76, 71, 67, 60, 64, 67, 72, 76, 79}, 3.0, kRate);
        const std::string path = folder.file("tune.wav");
        // Written mono at kRate.
        testing::writeWav16(path, tune, 1, kRate);
        return path;
    }

    static void finishOutline(const SoundPreviewWindow& window) {
        // The outline is worked out between events, so the loop spins the event loop until the
        // window reports it finished.
        while (!window.outlineFinished())
            QCoreApplication::processEvents();
        // One further pass handles events still queued when the flag turns true.
        QCoreApplication::processEvents();
    }

    testing::TempFolder folder;
    QStringList calls;
    FakePlayer* player = nullptr; // owned by the window
};

TEST_F(SoundPreviewWindowTest, PlayButtonPlaysAndPausesAndTimesFollowThePlayer) {
    const auto window = open(writeTune());
    EXPECT_EQ(window->windowTitle(), "tune.wav");
    EXPECT_FALSE(window->isModal());
    // Opening only sets the source; nothing plays until the button is pressed.
    EXPECT_EQ(calls, QStringList{"setSource tune.wav"});
    EXPECT_EQ(window->playButton()->text(), "&Play");
    EXPECT_EQ(window->timeLabel()->text(), "00:00 / 01:12") << "the length counted while drawing, before the player knows it";
    EXPECT_TRUE(window->messageLabel()->isHidden());

    QTest::mouseClick(window->playButton(), Qt::LeftButton);
    EXPECT_EQ(calls.last(), "play");
    EXPECT_EQ(window->playButton()->text(), "&Pause");
    // 72,500 ms still shows as 01:12, so the seconds are cut, not rounded.
    player->reportDuration(72'500);
    player->reportPosition(3'400);
    EXPECT_EQ(window->timeLabel()->text(), "00:03 / 01:12");
    // The marker is the position as a fraction of the duration: 3,400 / 72,500 ≈ 0.047.
    EXPECT_DOUBLE_EQ(window->waveform()->position(), 3'400.0 / 72'500);
    // 61,999 ms shows 01:01 rather than 01:02, which confirms the seconds are truncated.
    player->reportPosition(61'999);
    EXPECT_EQ(window->timeLabel()->text(), "01:01 / 01:12");

    QTest::mouseClick(window->playButton(), Qt::LeftButton);
    EXPECT_EQ(calls.last(), "pause");
    EXPECT_EQ(window->playButton()->text(), "&Play");
    // Space on the focused button presses it again, so playback resumes.
    QTest::keyClick(window->playButton(), Qt::Key_Space);
    EXPECT_EQ(calls.last(), "play");
    EXPECT_EQ(calls.count("play"), 2);
    EXPECT_EQ(calls.count("pause"), 1);
}

TEST_F(SoundPreviewWindowTest, ClickingAndDraggingOnTheOutlinePlaysFromThere) {
    const auto window = open(writeTune());
    // With a duration of 72,000 ms, a fraction f of the width seeks to round(f × 72,000) ms.
    player->reportDuration(72'000);
    WaveformView* view = window->waveform();
    const auto expectSeek = [&](int x) {
        // For example, a quarter of the width gives 18,000 ms, which the label shows as 00:18.
        const qint64 expected = std::llround(view->fractionAt(x) * 72'000);
        EXPECT_EQ(calls.last(), QString("setPosition %1").arg(expected));
        // The fake reports no position after a seek, so the marker must move from the click alone.
        EXPECT_EQ(view->xAt(view->position()), x) << "the marker moves at once";
        const qint64 seconds = expected / 1000;
        EXPECT_EQ(window->timeLabel()->text(),
                  QString("%1:%2 / 01:12").arg(seconds / 60, 2, 10, QChar('0')).arg(seconds % 60, 2, 10, QChar('0')));
    };

    // Clicks go at half height, inside the outline.
    const int quarter = view->xAt(0.25), half = view->xAt(0.5), y = view->height() / 2;
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(quarter, y));
    expectSeek(quarter);
    // Within 0.01, because the click lands on a whole pixel.
    EXPECT_NEAR(view->position(), 0.25, 0.01);

    // A press on its own seeks, before any release.
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(half, y));
    expectSeek(half);
    // While the button is held, each move seeks again.
    QTest::mouseMove(view, QPoint(half + 40, y));
    expectSeek(half + 40);
    // Positions past either edge are clamped to the ends: 72,000 here and 0 below.
    QTest::mouseMove(view, QPoint(view->width() + 50, y));
    EXPECT_EQ(calls.last(), "setPosition 72000") << "dragged past the end: the end";
    QTest::mouseMove(view, QPoint(-50, y));
    EXPECT_EQ(calls.last(), "setPosition 0");
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(-50, y));

    // After the release, any further seek would lengthen `calls`.
    const qsizetype seeks = calls.size();
    QTest::mouseMove(view, QPoint(half, y));
    QTest::mouseClick(view, Qt::RightButton, {}, QPoint(half, y));
    EXPECT_EQ(calls.size(), seeks) << "moving without the button and right clicks do not seek";
}

TEST_F(SoundPreviewWindowTest, TheOutlineIsDrawnAsItIsWorkedOut) {
    // Silence, then a square wave at half of full scale.
    testing::Samples samples(60 * kRate);
    for (std::size_t i = samples.size() / 2; i < samples.size(); ++i)
        samples[i] = (i / 20) % 2 ? -16384 : 16384;
    const std::string path = folder.file("half.wav");
    testing::writeWav16(path, samples, 1, kRate);
    const auto window = open(path);
    WaveformView* view = window->waveform();
    // The number of columns is fixed by the window, not by the length of the sound.
    EXPECT_EQ(view->totalColumns(), SoundPreviewWindow::kOutlineColumns);
    // Right after opening, no column is known yet: reading happens only once the event loop runs.
    EXPECT_EQ(view->knownColumns(), 0) << "the sound is read between events";
    while (view->knownColumns() == 0)
        QCoreApplication::processEvents();
    // After the first part arrives, the outline is not yet complete, so the sound is read in
    // several passes.
    EXPECT_LT(view->knownColumns(), view->totalColumns()) << "a part at a time";
    finishOutline(*window);
    EXPECT_EQ(view->knownColumns(), view->totalColumns());

    EXPECT_FALSE(reaches(*view, 0.25, 0.3) || reaches(*view, 0.25, -0.3)) << "silence";
    // The square wave must reach ±0.45 but not ±0.6, which pins its peak near the 0.5 it was
    // written at.
    EXPECT_TRUE(reaches(*view, 0.75, 0.45) && reaches(*view, 0.75, -0.45)) << "half of full scale";
    EXPECT_FALSE(reaches(*view, 0.75, 0.6) || reaches(*view, 0.75, -0.6)) << "no more than half";
}

TEST_F(SoundPreviewWindowTest, FailuresAreShownInTheWindow) {
    const std::string text = folder.file("notes.wav");
    // Five text bytes make no WAV file.
    ASSERT_TRUE(testing::writeFile(text, testing::Bytes{'n', 'o', 't', 'e', 's'}));
    const auto unreadable = open(text);
    // A file that cannot be read finishes the outline at once, with no event loop needed.
    EXPECT_TRUE(unreadable->outlineFinished());
    EXPECT_FALSE(unreadable->messageLabel()->isHidden());
    EXPECT_EQ(unreadable->messageLabel()->text(), "The outline of the sound cannot be drawn: the file cannot be read.");
    EXPECT_EQ(unreadable->timeLabel()->text(), "00:00 / 00:00");
    // The player is still given the file even though the outline could not read it.
    EXPECT_EQ(calls, QStringList{"setSource notes.wav"}) << "the player may still know the file";

    // No sound output: the outline stays, Play is disabled, the reason is shown.
    const auto window = open(writeTune());
    QTest::mouseClick(window->playButton(), Qt::LeftButton);
    // The error arrives after Play was pressed, so the window must also undo the Pause state.
    player->reportError("No sound output was found.");
    EXPECT_EQ(window->messageLabel()->text(), "The sound cannot be played: No sound output was found.");
    EXPECT_FALSE(window->messageLabel()->isHidden());
    EXPECT_FALSE(window->playButton()->isEnabled());
    EXPECT_EQ(window->playButton()->text(), "&Play");
    // The player's error does not stop the outline, which still reaches every column.
    finishOutline(*window);
    EXPECT_EQ(window->waveform()->knownColumns(), SoundPreviewWindow::kOutlineColumns);
    window->resize(window->sizeHint());
    testing::saveScreenshot(*window, "sound-preview-error");
}

TEST_F(SoundPreviewWindowTest, OpenedPreviewPlaysAtOnceAndEscapeClosesIt) {
    QWidget owner;
    owner.show();
    auto fake = std::make_unique<FakePlayer>(calls);
    player = fake.get();
    // A QPointer becomes null when the window is deleted, which the last check relies on.
    const QPointer<SoundPreviewWindow> window = openSoundPreview(&owner, QString::fromStdString(writeTune()), std::move(fake));
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->parentWidget(), &owner);
    // openSoundPreview starts playing right after setting the source.
    EXPECT_EQ(calls, (QStringList{"setSource tune.wav", "play"}));
    EXPECT_EQ(window->playButton()->text(), "&Pause");

    finishOutline(*window);
    player->reportDuration(72'000);
    // 30 s of 72 s places the marker about 0.42 of the way along in the screenshot.
    player->reportPosition(30'000);
    window->resize(window->sizeHint());
    testing::saveScreenshot(*window, "sound-preview");

    QTest::keyClick(window->playButton(), Qt::Key_Escape);
    EXPECT_EQ(calls.last(), "pause") << "the sound stops with the window";
    // A deleteLater is carried out only when deferred-delete events are sent, so they are flushed
    // here before checking.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull()) << "deleted when closed";
}

} // namespace
} // namespace tovarel
