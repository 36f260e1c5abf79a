// The soundtrack window: a preview window with the lanes above its outline.
#include "tools/soundtrack_window.h"

#include "ui/soundtrack_chart.h"

namespace tovarel {

SoundPreviewWindow* openSoundtrackWindow(QWidget* owner, const QString& path, const SoundtrackPicture& picture, SoundtrackChart** chart) {
    auto* window = new SoundPreviewWindow(owner, path, createPreviewPlayer());
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto* lanes = new SoundtrackChart;
    lanes->setChart(picture.lanes, picture.ticks);
    window->addAbove(lanes);
    QObject::connect(window, &SoundPreviewWindow::positionChanged, lanes, &SoundtrackChart::setPosition);
    QObject::connect(lanes, &SoundtrackChart::seekRequested, window, &SoundPreviewWindow::seek);
    window->resize(760, std::min(620, 150 + lanes->sizeHint().height()));
    window->show();
    if (chart)
        *chart = lanes;
    return window;
}

QString unplayedSoundsNote(std::size_t count) {
    if (count == 0)
        return {};
    return QObject::tr("%n sound(s) of the movie that no frame starts are not in the soundtrack: scripts or buttons may start them.",
                       nullptr, static_cast<int>(count));
}

} // namespace tovarel
