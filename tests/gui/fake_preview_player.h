// A preview player for tests.
#pragma once

#include "tools/preview_player.h"

#include <QFileInfo>
#include <QStringList>

namespace tovarel::testing {

// Plays nothing: keeps what it was asked, and reports what the test makes it report.
class FakePlayer final : public PreviewPlayer {
public:
    explicit FakePlayer(QStringList& calls) : calls_(calls) {}

    void setSource(const QString& path) override { calls_ << "setSource " + QFileInfo(path).fileName(); }
    void play() override {
        calls_ << "play";
        setPlaying(true);
    }
    void pause() override {
        calls_ << "pause";
        setPlaying(false);
    }
    void setPosition(qint64 milliseconds) override { calls_ << QString("setPosition %1").arg(milliseconds); }
    qint64 position() const override { return position_; }
    qint64 duration() const override { return duration_; }
    bool isPlaying() const override { return playing_; }

    // What the media reports once it is loaded and while it plays.
    void reportDuration(qint64 milliseconds) {
        duration_ = milliseconds;
        emit durationChanged(milliseconds);
    }
    void reportPosition(qint64 milliseconds) {
        position_ = milliseconds;
        emit positionChanged(milliseconds);
    }
    void reportError(const QString& message) {
        setPlaying(false);
        emit errorOccurred(message);
    }

private:
    void setPlaying(bool playing) {
        if (playing_ == playing)
            return;
        playing_ = playing;
        emit playingChanged(playing);
    }

    QStringList& calls_;
    qint64 position_ = 0, duration_ = 0;
    bool playing_ = false;
};

} // namespace tovarel::testing
