// Playing a sound preview with Qt Multimedia.
#include "tools/preview_player.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

namespace tovarel {

// The player and its audio output are both children of this object, so Qt deletes them with it.
// The output is attached here, once, before any play() call can reach the player.
MediaPreviewPlayer::MediaPreviewPlayer(QObject* parent)
    : PreviewPlayer(parent), player_(new QMediaPlayer(this)), output_(new QAudioOutput(this)) {
    player_->setAudioOutput(output_);
    connect(player_, &QMediaPlayer::positionChanged, this, &PreviewPlayer::positionChanged);
    connect(player_, &QMediaPlayer::durationChanged, this, &PreviewPlayer::durationChanged);
    // QMediaPlayer's three playback states become one flag: paused and stopped both report false.
    connect(player_, &QMediaPlayer::playbackStateChanged, this,
            [this](QMediaPlayer::PlaybackState state) { emit playingChanged(state == QMediaPlayer::PlayingState); });
    // The error code is dropped. An empty backend message is replaced with a general text, so
    // listeners always get something to show the user.
    connect(player_, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString& message) {
        emit errorOccurred(message.isEmpty() ? tr("The sound cannot be played.") : message);
    });
}

void MediaPreviewPlayer::setSource(const QString& path) { player_->setSource(QUrl::fromLocalFile(path)); }

void MediaPreviewPlayer::play() {
    // Checked on every play request. With no output device, the player is never started and only
    // the error signal fires.
    if (QMediaDevices::audioOutputs().isEmpty()) {
        emit errorOccurred(tr("No sound output was found."));
        return;
    }
    player_->play();
}

void MediaPreviewPlayer::pause() { player_->pause(); }

void MediaPreviewPlayer::setPosition(qint64 milliseconds) { player_->setPosition(milliseconds); }

qint64 MediaPreviewPlayer::position() const { return player_->position(); }

qint64 MediaPreviewPlayer::duration() const { return player_->duration(); }

bool MediaPreviewPlayer::isPlaying() const { return player_->playbackState() == QMediaPlayer::PlayingState; }

} // namespace tovarel
