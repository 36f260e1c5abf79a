// The sound preview window.
#include "tools/sound_preview_window.h"

#include "audio/audio_library.h"
#include "audio/waveform_peaks.h"
#include "core/display_format.h"
#include "ui/qt_text.h"
#include "tools/desktop_launcher.h"
#include "ui/waveform_view.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <cmath>
#include <vector>

namespace tovarel {
namespace {

constexpr int kTextPixels = 11;
constexpr int kMargin = 10;
constexpr int kButtonWidth = 84;
constexpr int kButtonHeight = 25;

// Negative times show as zero, and partial seconds are dropped: 61999 ms is formatted as 61
// seconds.
QString minutesSeconds(qint64 milliseconds) {
    return toQString(formatMinutesSeconds(static_cast<std::uint64_t>(std::max<qint64>(milliseconds, 0) / 1000)));
}

} // namespace

SoundPreviewWindow::SoundPreviewWindow(QWidget* owner, const QString& path, std::unique_ptr<PreviewPlayer> player)
    : QDialog(owner), player_(player.release()), peaks_(std::make_unique<WaveformPeaks>()), outlineTimer_(new QTimer(this)),
      waveform_(new WaveformView(this)), playButton_(new QPushButton(this)), timeLabel_(new QLabel(this)),
      messageLabel_(new QLabel(this)) {
    // The player was released from its unique_ptr. Parenting it to the window is what deletes it.
    player_->setParent(this);
    setWindowTitle(QFileInfo(path).fileName());
    QFont dialogFont = font();
    dialogFont.setPixelSize(kTextPixels);
    setFont(dialogFont);

    playButton_->setFixedSize(kButtonWidth, kButtonHeight);
    timeLabel_->setTextInteractionFlags(Qt::NoTextInteraction);
    messageLabel_->setWordWrap(true);
    messageLabel_->hide();
    auto* controls = new QHBoxLayout;
    controls->setSpacing(kMargin);
    controls->addWidget(playButton_);
    controls->addWidget(timeLabel_);
    controls->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(kMargin);
    layout->addWidget(waveform_, 1);
    layout->addLayout(controls);
    layout->addWidget(messageLabel_);

    connect(playButton_, &QPushButton::clicked, this, &SoundPreviewWindow::togglePlaying);
    connect(waveform_, &WaveformView::seekRequested, this, &SoundPreviewWindow::seek);
    // Duration changes only trigger a redraw, because durationMs reads the current duration each
    // time.
    connect(player_, &PreviewPlayer::playingChanged, this, &SoundPreviewWindow::showPlaying);
    // The position is cached so that seek and showPosition work from the same value, including
    // before the player reports.
    connect(player_, &PreviewPlayer::positionChanged, this, [this](qint64 milliseconds) {
        positionMs_ = milliseconds;
        showPosition();
    });
    connect(player_, &PreviewPlayer::durationChanged, this, &SoundPreviewWindow::showPosition);
    // After any error the button stays disabled, and togglePlaying ignores it. Nothing here
    // enables it again.
    connect(player_, &PreviewPlayer::errorOccurred, this, [this](const QString& message) {
        showPlaying(false);
        playButton_->setEnabled(false);
        showMessage(tr("The sound cannot be played: %1").arg(message));
    });
    connect(outlineTimer_, &QTimer::timeout, this, &SoundPreviewWindow::continueOutline);

    // The outline starts before the source is set, so its duration estimate is already known for
    // the first showPosition while the player still reports 0.
    showPlaying(false);
    startOutline(path);
    player_->setSource(path);
    showPosition();
    playButton_->setFocus();
}

SoundPreviewWindow::~SoundPreviewWindow() = default;

void SoundPreviewWindow::startOutline(const QString& path) {
    // On failure the timer is never started and the estimate stays at its initial value. Playback
    // still goes ahead.
    if (!peaks_->open(createAudioSource(), path.toStdString(), kOutlineColumns)) {
        showMessage(tr("The outline of the sound cannot be drawn: the file cannot be read."));
        return;
    }
    if (peaks_->sampleRate() > 0)
        outlineDurationMs_ = static_cast<qint64>(peaks_->totalFrames() * 1000 / static_cast<std::uint64_t>(peaks_->sampleRate()));
    waveform_->startOutline(peaks_->columnCount());
    // With a zero interval the timer fires whenever the event loop is idle, so the outline is
    // built in slices between user events.
    outlineTimer_->start(0);
}

void SoundPreviewWindow::continueOutline() {
    // Only peaks past the waveform's known columns are converted, so each timer turn appends just
    // the new ones. When step reports that nothing remains, the timer is stopped.
    const bool more = peaks_->step(kBlocksPerTurn);
    const auto peaks = peaks_->peaks().subspan(static_cast<std::size_t>(waveform_->knownColumns()));
    std::vector<WaveformColumn> columns;
    columns.reserve(peaks.size());
    // Peaks are 16-bit sample values, and dividing by 32768 scales them to about -1..1: -32768
    // becomes -1.0 and 16384 becomes 0.5.
    constexpr float kFullScale = 32768.0f;
    for (const WaveformPeak& peak : peaks)
        columns.push_back({peak.min / kFullScale, peak.max / kFullScale});
    waveform_->appendColumns(columns);
    if (!more)
        outlineTimer_->stop();
}

bool SoundPreviewWindow::outlineFinished() const { return peaks_->finished(); }

void SoundPreviewWindow::togglePlaying() {
    // The guard also covers the automatic call from openSoundPreview and the keyboard mnemonic.
    if (!playButton_->isEnabled())
        return;
    if (player_->isPlaying())
        player_->pause();
    else
        player_->play();
}

void SoundPreviewWindow::seek(double fraction) {
    // Seeking is ignored until either the player or the outline knows a duration.
    const qint64 duration = durationMs();
    if (duration <= 0)
        return;
    // A fraction of 0.25 of 200000 ms seeks to 50000 ms. The cached position is set immediately,
    // so the label and marker move without waiting for positionChanged.
    positionMs_ = static_cast<qint64>(std::llround(fraction * static_cast<double>(duration)));
    player_->setPosition(positionMs_);
    showPosition();
}

void SoundPreviewWindow::showPlaying(bool playing) {
    playButton_->setText(playing ? tr("&Pause") : tr("&Play"));
    playButton_->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
}

void SoundPreviewWindow::showPosition() {
    const qint64 duration = durationMs();
    timeLabel_->setText(minutesSeconds(positionMs_) + " / " + minutesSeconds(duration));
    // The fraction is 0 while no duration is known, which also avoids a division by zero.
    const double fraction = duration > 0 ? static_cast<double>(positionMs_) / static_cast<double>(duration) : 0.0;
    waveform_->setPosition(fraction);
    emit positionChanged(fraction);
}

void SoundPreviewWindow::addAbove(QWidget* widget) {
    // This relies on the window's layout being the QVBoxLayout built in the constructor. Index 0
    // puts the widget above the waveform.
    auto* column = qobject_cast<QVBoxLayout*>(layout());
    widget->setParent(this);
    column->insertWidget(0, widget);
}

void SoundPreviewWindow::showMessage(const QString& message) {
    // Messages are kept one per line. A message already shown is not added again, so repeated
    // errors appear once.
    QStringList shown = messageLabel_->text().split('\n', Qt::SkipEmptyParts);
    if (shown.contains(message))
        return;
    shown << message;
    messageLabel_->setText(shown.join('\n'));
    messageLabel_->show();
}

qint64 SoundPreviewWindow::durationMs() const {
    // The player's own duration wins once it is positive. Until then, the estimate from the file's
    // frame count is used.
    const qint64 played = player_->duration();
    return played > 0 ? played : outlineDurationMs_;
}

// A spontaneous hide comes from the window system, such as minimising. A hide from close() or
// hide() is not spontaneous, and only that one pauses playback.
void SoundPreviewWindow::hideEvent(QHideEvent* event) {
    // Closed (not minimised): the sound stops with the window.
    if (!event->spontaneous() && player_->isPlaying())
        player_->pause();
    QDialog::hideEvent(event);
}

namespace {

// A function-local static, empty until a test installs a factory.
std::function<std::unique_ptr<PreviewPlayer>()>& previewPlayerFactory() {
    static std::function<std::unique_ptr<PreviewPlayer>()> factory;
    return factory;
}

} // namespace

void setPreviewPlayerFactoryForTesting(std::function<std::unique_ptr<PreviewPlayer>()> factory) {
    previewPlayerFactory() = std::move(factory);
}

std::unique_ptr<PreviewPlayer> createPreviewPlayer() {
    auto& factory = previewPlayerFactory();
    // With no factory installed, the Qt Multimedia player is used.
    return factory ? factory() : std::make_unique<MediaPreviewPlayer>();
}

void openSoundPreview(QWidget* owner, const QString& path) { openSoundPreview(owner, path, createPreviewPlayer()); }

// The desktop's own program is preferred. The preview window opens only when the desktop opens
// nothing for the file.
void playSound(QWidget* owner, const QString& path) {
    if (!desktopLauncher().openUrl(QUrl::fromLocalFile(path)))
        openSoundPreview(owner, path);
}

SoundPreviewWindow* openSoundPreview(QWidget* owner, const QString& path, std::unique_ptr<PreviewPlayer> player) {
    auto* window = new SoundPreviewWindow(owner, path, std::move(player));
    // The window deletes itself when closed, so the returned pointer is only valid until then.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    // Playback starts at once. If there is no sound output, play() reports an error, which
    // disables the button.
    window->togglePlaying();
    return window;
}

} // namespace tovarel
