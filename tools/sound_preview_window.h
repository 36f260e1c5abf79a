// A small window that plays one sound file: its outline (drawn while it is worked out), a Play
// and Pause button, the place and length as "mm:ss / mm:ss", and a click or drag on the outline
// to play from there. For sounds the desktop has no program for. Escape closes it.
#pragma once

#include "tools/preview_player.h"

#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTimer;

namespace tovarel {

class WaveformPeaks;
class WaveformView;

class SoundPreviewWindow final : public QDialog {
    Q_OBJECT

public:
    // How many columns the outline of a sound has: enough for a full-screen window.
    static constexpr int kOutlineColumns = 2048;
    // How many blocks of the sound are read between two events.
    static constexpr int kBlocksPerTurn = 16;

    // Shows `path`, played through `player` (the window owns it); playing starts on request.
    SoundPreviewWindow(QWidget* owner, const QString& path, std::unique_ptr<PreviewPlayer> player);
    ~SoundPreviewWindow() override;

    QPushButton* playButton() const { return playButton_; }
    WaveformView* waveform() const { return waveform_; }
    QLabel* timeLabel() const { return timeLabel_; }
    // Why the sound cannot be played or drawn; empty and hidden when nothing went wrong.
    QLabel* messageLabel() const { return messageLabel_; }
    // True once the whole outline is drawn (or cannot be).
    bool outlineFinished() const;

    // Starts or pauses playing, as the button does (nothing once the sound cannot be played).
    void togglePlaying();
    // Plays from a place, 0 (the start) to 1 (the end), as a click on the outline does.
    void seek(double fraction);
    // Puts `widget` above the outline (the window owns it); `positionChanged` tells it where the
    // sound is, as a fraction of its length.
    void addAbove(QWidget* widget);
    // A line under the player that tells something about the sound.
    void addNote(const QString& text) { showMessage(text); }

signals:
    void positionChanged(double fraction);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void startOutline(const QString& path);
    void continueOutline();
    void showPlaying(bool playing);
    void showPosition();
    void showMessage(const QString& message);
    // The length of the sound: as the player knows it, or as the outline counted it.
    qint64 durationMs() const;

    PreviewPlayer* player_; // a child of the window
    std::unique_ptr<WaveformPeaks> peaks_;
    QTimer* outlineTimer_;
    WaveformView* waveform_;
    QPushButton* playButton_;
    QLabel* timeLabel_;
    QLabel* messageLabel_;
    qint64 positionMs_ = 0;
    qint64 outlineDurationMs_ = 0;
};

// Plays a sound file with the desktop's program for its type, or, when the desktop has none, in a
// preview window beside `owner`.
void playSound(QWidget* owner, const QString& path);

// Where preview windows get their player: Qt Multimedia unless a test put a fake in place (an
// empty function restores it).
void setPreviewPlayerFactoryForTesting(std::function<std::unique_ptr<PreviewPlayer>()> factory);
std::unique_ptr<PreviewPlayer> createPreviewPlayer();

// Opens a preview of `path` beside `owner` and starts playing it; the window deletes itself when
// closed. Several previews may be open at once.
void openSoundPreview(QWidget* owner, const QString& path);
// The same with a given player; returns the window.
SoundPreviewWindow* openSoundPreview(QWidget* owner, const QString& path, std::unique_ptr<PreviewPlayer> player);

} // namespace tovarel
