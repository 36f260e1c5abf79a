// A text that works as a web link.
#include "ui/hyperlink_label.h"

#include <QMouseEvent>
#include <QPainter>

namespace tovarel {
namespace {

// Milliseconds between the hover timer's checks on whether the pointer has left.
constexpr int kHoverCheckMs = 100;

} // namespace

// Each empty argument falls back to the other: text "Help" with no target makes "Help" the target
// as well.
HyperlinkLabel::HyperlinkLabel(const QString& text, const QString& target, QWidget* parent)
    : QLabel(text.isEmpty() ? target : text, parent), target_(target.isEmpty() ? text : target) {
    setCursor(Qt::PointingHandCursor);
    setToolTip(target_);
    // Plain text, so markup in the text or target is shown literally rather than interpreted.
    setTextFormat(Qt::PlainText);
    hoverTimer_.setInterval(kHoverCheckMs);
    connect(&hoverTimer_, &QTimer::timeout, this, &HyperlinkLabel::checkPointer);
    applyFont();
    fitToText();
}

void HyperlinkLabel::setTarget(const QString& target) {
    target_ = target;
    setToolTip(target_);
    fitToText();
}

void HyperlinkLabel::setUnderline(UnderlineMode mode) {
    if (mode == mode_)
        return;
    mode_ = mode;
    applyFont();
}

void HyperlinkLabel::applyFont() {
    QFont shown = font();
    // linkUnderlined decides from the mode and the current hover state.
    shown.setUnderline(linkUnderlined(mode_, hovering_));
    setFont(shown);
    update();
}

// The label takes the size of its text (measured underlined), keeping its top-left corner.
void HyperlinkLabel::fitToText() {
    QFont underlined = font();
    underlined.setUnderline(true);
    // Measured with the underline on, so the size already covers the underlined look shown while
    // hovering.
    const QSize text = QFontMetrics(underlined).size(Qt::TextSingleLine, this->text());
    const QMargins frame = contentsMargins();
    resize(text.width() + frame.left() + frame.right(), text.height() + frame.top() + frame.bottom());
}

void HyperlinkLabel::enterEvent(QEnterEvent* event) {
    pointerInside_ = true;
    // Entering again while a hover is still running only marks the pointer inside; the timer keeps
    // its schedule.
    if (!hovering_) {
        hovering_ = true;
        applyFont();
        hoverTimer_.start();
    }
    QLabel::enterEvent(event);
}

void HyperlinkLabel::leaveEvent(QEvent* event) {
    // Leaving does not end the hover by itself; the next timer tick does, so the underline can
    // linger up to one interval.
    pointerInside_ = false;
    QLabel::leaveEvent(event);
}

// While hovered the label looks every 100 ms whether the pointer is still inside; the first look
// that finds it outside ends the hover.
void HyperlinkLabel::checkPointer() {
    if (pointerInside_)
        return;
    hovering_ = false;
    hoverTimer_.stop();
    applyFont();
}

void HyperlinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    // Only a release inside the label activates it, so pressing and dragging off the label cancels
    // the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        activate();
    QLabel::mouseReleaseEvent(event);
}

void HyperlinkLabel::activate() {
    // The hover is dropped before the signal, so the label is already drawn plain when the target
    // is announced.
    hovering_ = false;
    hoverTimer_.stop();
    applyFont();
    emit activated(target_);
}

void HyperlinkLabel::setVisited(bool visited) {
    visited_ = visited;
    update();
}

void HyperlinkLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(currentColor());
    painter.setFont(font());
    // Draws the text itself in the link colour from currentColor, leaving aside the palette's text
    // colour.
    painter.drawText(contentsRect(), static_cast<int>(alignment()) | Qt::TextSingleLine, text());
}

} // namespace tovarel
