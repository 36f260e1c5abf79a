// Drawing the soundtrack's lanes.
#include "ui/soundtrack_chart.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace tovarel {
namespace {

// The padding around each lane's label box, also added below the last lane in sizeHint.
constexpr int kMargin = 4;

} // namespace

SoundtrackChart::SoundtrackChart(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void SoundtrackChart::setChart(std::vector<ChartLane> lanes, std::vector<ChartTick> ticks) {
    lanes_ = std::move(lanes);
    ticks_ = std::move(ticks);
    updateGeometry();
    // The lanes can change the preferred height, so the layout is told before repainting.
    update();
}

void SoundtrackChart::setPosition(double fraction) {
    position_ = std::clamp(fraction, 0.0, 1.0);
    update();
}

int SoundtrackChart::xAt(double fraction) const {
    // The 1 subtracted lets fraction 1 land on the last pixel inside the inset. Example: width 202
    // gives span 199, and fraction 0.5 maps to 1 + lround(99.5) = 101.
    const int span = std::max(width() - 2 * kInset - 1, 0);
    return kInset + static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * span));
}

double SoundtrackChart::fractionAt(int x) const {
    const int span = width() - 2 * kInset - 1;
    // Inverts xAt. A width of 3 or less gives a span of 0 or less, and every x then maps to 0.
    return span <= 0 ? 0.0 : std::clamp(static_cast<double>(x - kInset) / span, 0.0, 1.0);
}

QSize SoundtrackChart::sizeHint() const {
    // Height counts at most 12 lanes and at least one. Example: 3 lanes give 18 + 3·18 + 4 = 76.
    const int lanes = static_cast<int>(std::min<std::size_t>(lanes_.size(), 12));
    return {640, kRulerHeight + std::max(lanes, 1) * kLaneHeight + kMargin};
}

QSize SoundtrackChart::minimumSizeHint() const { return {200, kRulerHeight + kLaneHeight}; }

void SoundtrackChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& colors = palette();
    painter.fillRect(rect(), colors.color(QPalette::Base));
    painter.fillRect(QRect(0, 0, width(), kRulerHeight), colors.color(QPalette::Window));

    // The ruler: frame numbers, with a line down through the lanes.
    painter.setPen(colors.color(QPalette::Mid));
    // The pen alternates: Mid for the tick line, WindowText for its label, then back to Mid for
    // the next tick.
    for (const ChartTick& tick : ticks_) {
        const int x = xAt(tick.at);
        // Each tick line starts 4 px above the ruler's bottom and runs down through every lane.
        painter.drawLine(x, kRulerHeight - 4, x, height());
        painter.setPen(colors.color(QPalette::WindowText));
        painter.drawText(QRect(x + 2, 0, 60, kRulerHeight), Qt::AlignLeft | Qt::AlignVCenter, tick.label);
        painter.setPen(colors.color(QPalette::Mid));
    }

    const QColor eventColour = colors.color(QPalette::Highlight);
    const QColor streamColour = eventColour.darker(140);
    for (std::size_t i = 0; i < lanes_.size(); ++i) {
        const ChartLane& lane = lanes_[i];
        const int top = kRulerHeight + static_cast<int>(i) * kLaneHeight;
        // Odd lanes get the AlternateBase stripe, so neighbouring lanes stand apart.
        if (i % 2 == 1)
            painter.fillRect(QRect(0, top, width(), kLaneHeight), colors.color(QPalette::AlternateBase));
        for (const ChartBar& bar : lane.bars) {
            const int left = xAt(bar.start);
            // A bar is never narrower than 2 px, so a zero-length instance still shows.
            const int right = std::max(left + 2, xAt(bar.end));
            const QRect box(left, top + 3, right - left, kLaneHeight - 6);
            QColor fill = lane.stream ? streamColour : eventColour;
            // The fill is translucent, at alpha 90 of 255, so overlapping bars and tick lines show
            // through.
            fill.setAlpha(90);
            painter.fillRect(box, fill);
            painter.setPen(QPen(lane.stream ? streamColour : eventColour, 1, bar.script ? Qt::DashLine : Qt::SolidLine));
            painter.drawRect(box.adjusted(0, 0, -1, -1));
            painter.setPen(lane.stream ? streamColour : eventColour);
            for (const double loop : bar.loopStarts) {
                const int x = xAt(loop);
                painter.drawLine(x, box.top(), x, box.bottom());
            }
            // The envelope: the left side's level in the upper half, the right side's in the lower.
            if (!bar.envelope.empty()) {
                // Each side gets half the box height. A level of 1 reaches the top of its half and
                // 0 sits on its base: the box middle for the left side, the box bottom for the
                // right.
                const int half = box.height() / 2;
                for (const bool rightSide : {false, true}) {
                    QPainterPath path;
                    const int base = rightSide ? box.bottom() : box.top() + half;
                    for (std::size_t p = 0; p < bar.envelope.size(); ++p) {
                        const ChartEnvelopePoint& point = bar.envelope[p];
                        // Example: with half = 6, a left level of 0.5 is drawn 3 px above the box
                        // middle.
                        const QPointF at(xAt(point.at), base - (rightSide ? point.right : point.left) * half);
                        if (p == 0)
                            path.moveTo(at);
                        else
                            path.lineTo(at);
                    }
                    painter.setPen(QPen(colors.color(QPalette::Text), 1));
                    painter.drawPath(path);
                }
            }
        }
        // The lane's name over its start, on a box of the background so that bars do not hide it.
        const QString label = fontMetrics().elidedText(lane.label, Qt::ElideRight, width() / 3);
        const QRect box(kMargin, top + 2, fontMetrics().horizontalAdvance(label) + 2 * kMargin, kLaneHeight - 4);
        QColor behind = colors.color(QPalette::Base);
        // Alpha 200 keeps bars faintly visible behind the label.
        behind.setAlpha(200);
        painter.fillRect(box, behind);
        painter.setPen(colors.color(QPalette::Text));
        painter.drawText(box, Qt::AlignCenter, label);
    }

    // The marker is drawn last, so it lies over lanes and labels.
    const int x = xAt(position_);
    painter.setPen(QPen(colors.color(QPalette::Text), 1));
    painter.drawLine(x, 0, x, height());
}

void SoundtrackChart::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Only the left button acts, and other buttons are not passed on. The marker moves before
        // the signal goes out.
        setPosition(fractionAt(static_cast<int>(event->position().x())));
        emit seekRequested(position_);
    }
}

} // namespace tovarel
