// The outline of a sound with a position marker.
#include "ui/waveform_view.h"

#include "ui/menu_look.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace tovarel {
namespace {

constexpr int kFrame = 1;           // the border around the outline
constexpr int kVerticalPadding = 4; // between the border and full scale
// The amount passed to lighten() for the columns after the marker.
constexpr double kUnplayedWash = 0.45;

} // namespace

WaveformView::WaveformView(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::PointingHandCursor);
    // paintEvent always fills the whole rectangle first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void WaveformView::startOutline(int totalColumns) {
    columns_.clear();
    // A negative total becomes 0. Reserving the total lets later appends run without reallocating.
    totalColumns_ = std::max(totalColumns, 0);
    columns_.reserve(static_cast<std::size_t>(totalColumns_));
    update();
}

void WaveformView::appendColumns(std::span<const WaveformColumn> columns) {
    // columns_ never grows past totalColumns_, so this difference cannot wrap below zero.
    const std::size_t room = static_cast<std::size_t>(totalColumns_) - columns_.size();
    const std::size_t taken = std::min(room, columns.size());
    columns_.insert(columns_.end(), columns.begin(), columns.begin() + static_cast<std::ptrdiff_t>(taken));
    if (taken > 0)
        update();
}

void WaveformView::setPosition(double fraction) {
    // NaN or infinite fractions become 0. An unchanged position skips the repaint.
    fraction = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    if (fraction == position_)
        return;
    position_ = fraction;
    update();
}

QRect WaveformView::plotRect() const { return rect().adjusted(kFrame, kFrame, -kFrame, -kFrame); }

double WaveformView::fractionAt(int x) const {
    const QRect plot = plotRect();
    if (plot.width() <= 1)
        return 0;
    // Example: a 102 px widget gives a plot 100 px wide starting at x = 1. Then x = 50 maps to
    // 49/99 ≈ 0.495.
    return std::clamp(static_cast<double>(x - plot.left()) / (plot.width() - 1), 0.0, 1.0);
}

int WaveformView::xAt(double fraction) const {
    const QRect plot = plotRect();
    return plot.left() + static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * std::max(plot.width() - 1, 0)));
}

QSize WaveformView::sizeHint() const { return {480, 120}; }

QSize WaveformView::minimumSizeHint() const { return {120, 48}; }

bool WaveformView::columnsUnder(int x, int width, WaveformColumn& extremes) const {
    const auto total = static_cast<qint64>(totalColumns_);
    // Pixel x covers the columns from x·total/width up to (x+1)·total/width, always at least one,
    // computed in 64 bits. Example: 1000 columns on 400 px gives pixel 3 columns 7 to 9, while 50
    // columns on 100 px gives pixel 3 only column 1.
    const auto first = static_cast<std::size_t>(x * total / width);
    const auto end = std::max(static_cast<std::size_t>((x + 1) * total / width), first + 1);
    // False when the first column is not known yet. The paint loop then stops, leaving only the
    // centre line for the rest.
    if (first >= columns_.size())
        return false;
    extremes = columns_[first];
    for (std::size_t i = first + 1; i < std::min(end, columns_.size()); ++i) {
        extremes.low = std::min(extremes.low, columns_[i].low);
        extremes.high = std::max(extremes.high, columns_[i].high);
    }
    return true;
}

void WaveformView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& colors = palette();
    painter.fillRect(rect(), colors.color(QPalette::Base));
    painter.setPen(colors.color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    const QRect plot = plotRect();
    if (plot.width() <= 0 || plot.height() <= 0)
        return;
    const double middle = plot.top() + (plot.height() - 1) / 2.0;
    // Full scale stops kVerticalPadding pixels short of the plot's edges but never drops below 1
    // pixel.
    const double scale = std::max((plot.height() - 1) / 2.0 - kVerticalPadding, 1.0);
    // Levels clamp to −1…1, and y grows downward, so high is drawn above low.
    const auto y = [&](float level) { return static_cast<int>(std::lround(middle - std::clamp(level, -1.0f, 1.0f) * scale)); };

    const QColor played = colors.color(QPalette::Highlight);
    const QColor unplayed = lighten(played, kUnplayedWash);
    painter.setPen(colors.color(QPalette::Midlight));
    painter.drawLine(plot.left(), y(0), plot.right(), y(0));

    const int marker = xAt(position_);
    if (totalColumns_ > 0) {
        for (int x = 0; x < plot.width(); ++x) {
            WaveformColumn extremes;
            if (!columnsUnder(x, plot.width(), extremes))
                break;
            const int px = plot.left() + x;
            // Pixels at or left of the marker use the played colour, and the rest use the
            // lightened one.
            painter.setPen(px <= marker ? played : unplayed);
            painter.drawLine(px, y(extremes.high), px, y(extremes.low));
        }
    }

    painter.setPen(colors.color(QPalette::Text));
    painter.drawLine(marker, plot.top(), marker, plot.bottom());
}

void WaveformView::seekTo(int x) {
    const double fraction = fractionAt(x);
    setPosition(fraction);
    emit seekRequested(fraction);
}

void WaveformView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    seekTo(event->position().toPoint().x());
}

void WaveformView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton))
        return QWidget::mouseMoveEvent(event);
    // setPosition skips the repaint when the place is unchanged, but seekTo emits seekRequested on
    // every move.
    seekTo(event->position().toPoint().x());
}

} // namespace tovarel
