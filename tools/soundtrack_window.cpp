// The soundtrack window: a preview window with the lanes above its outline.
#include "tools/soundtrack_window.h"

#include "ui/soundtrack_chart.h"

#include <QStringList>

namespace tovarel {

// Builds the window around whatever createPreviewPlayer returns (the factory a test may replace)
// and never starts playing here, unlike openSoundPreview.
SoundPreviewWindow* openSoundtrackWindow(QWidget* owner, const QString& path, const SoundtrackPicture& picture, SoundtrackChart** chart) {
    auto* window = new SoundPreviewWindow(owner, path, createPreviewPlayer());
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto* lanes = new SoundtrackChart;
    lanes->setChart(picture.lanes, picture.ticks);
    window->addAbove(lanes);
    // Both links keep chart and sound in step: the window's position moves the chart's marker, and
    // a click on the lanes seeks the sound.
    QObject::connect(window, &SoundPreviewWindow::positionChanged, lanes, &SoundtrackChart::setPosition);
    QObject::connect(lanes, &SoundtrackChart::seekRequested, window, &SoundPreviewWindow::seek);
    // Height is a fixed 150 pixels plus what the chart asks for, capped at 620: a chart wanting
    // 300 gives 450, one wanting 600 gives 620.
    window->resize(760, std::min(620, 150 + lanes->sizeHint().height()));
    window->show();
    // The out-parameter is optional; a null pointer just skips handing back the chart.
    if (chart)
        *chart = lanes;
    return window;
}

QString soundtrackNote(std::size_t unplayed, std::size_t waitsPlayedOn, std::size_t notUnderstood) {
    QStringList parts;
    // Passing the count as %n lets Qt's translation pick the singular or plural wording.
    if (unplayed > 0)
        parts << QObject::tr("%n sound(s) of the movie that no frame or script starts are not in the soundtrack: buttons or "
                             "keys may start them.",
                             nullptr, static_cast<int>(unplayed));
    if (waitsPlayedOn > 0)
        parts << QObject::tr("The movie stops %n time(s) to wait for a click; the soundtrack plays on past the stops.", nullptr,
                             static_cast<int>(waitsPlayedOn));
    if (notUnderstood > 0)
        parts << QObject::tr("%n script call(s) of the movie were not understood: sounds they start may be missing.", nullptr,
                             static_cast<int>(notUnderstood));
    // Only non-zero counts add a sentence, joined by single spaces; when all three are zero the
    // note is empty.
    return parts.join(QLatin1Char(' '));
}

} // namespace tovarel
