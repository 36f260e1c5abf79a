// What the sound preview plays through: open a file, play, pause, move, and hear back where it
// is, how long the sound is and what went wrong. MediaPreviewPlayer plays on the desktop's sound
// output with Qt Multimedia.
#pragma once

#include <QObject>
#include <QString>

class QAudioOutput;
class QMediaPlayer;

namespace tovarel {

class PreviewPlayer : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void setSource(const QString& path) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void setPosition(qint64 milliseconds) = 0;
    virtual qint64 position() const = 0;
    // 0 while not known.
    virtual qint64 duration() const = 0;
    virtual bool isPlaying() const = 0;

signals:
    void positionChanged(qint64 milliseconds);
    void durationChanged(qint64 milliseconds);
    void playingChanged(bool playing);
    // The sound cannot be played: the reason, for people.
    void errorOccurred(const QString& message);
};

class MediaPreviewPlayer final : public PreviewPlayer {
    Q_OBJECT

public:
    explicit MediaPreviewPlayer(QObject* parent = nullptr);

    void setSource(const QString& path) override;
    // Reports an error instead when the desktop has no sound output.
    void play() override;
    void pause() override;
    void setPosition(qint64 milliseconds) override;
    qint64 position() const override;
    qint64 duration() const override;
    bool isPlaying() const override;

private:
    QMediaPlayer* player_;
    QAudioOutput* output_;
};

} // namespace tovarel
