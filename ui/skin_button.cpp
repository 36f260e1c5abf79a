// A push button drawn over a copy of the picture behind it.
#include "ui/skin_button.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QSvgRenderer>

namespace tovarel {
namespace {

// Only the pixel size of the widget's font is replaced; family and style stay as inherited.
constexpr int kDefaultTextPixels = 11;

// A 1-pixel 3-D frame: light above and left, dark below and right when raised; swapped when sunken.
void drawFrame(QPainter& painter, const QRect& rect, SkinFrame frame, const QPalette& palette) {
    // None means no lines at all, though the caller still reserves the border pixel.
    if (frame == SkinFrame::None)
        return;
    const QColor light = palette.color(QPalette::Light);
    const QColor dark = palette.color(QPalette::Dark);
    const QColor topLeft = frame == SkinFrame::Raised ? light : dark;
    const QColor bottomRight = frame == SkinFrame::Raised ? dark : light;
    painter.setPen(topLeft);
    // QRect's right and bottom are inclusive, so the four lines lie on the widget's outermost
    // pixels rather than one past them.
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomRight());
}

} // namespace

QPixmap renderPicture(const QString& name, qreal devicePixelRatio) {
    QSvgRenderer renderer(name);
    if (!renderer.isValid())
        return {};
    // For a 16 × 16 SVG at ratio 2 the pixmap is 32 × 32 device pixels; setting the ratio
    // afterwards makes it report a logical size of 16 × 16 again.
    const QSize size = renderer.defaultSize();
    QPixmap pixmap(size * devicePixelRatio);
    // A new pixmap's contents are undefined, so it is cleared to transparent before the SVG draws
    // over it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    painter.end();
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

// Hover text colour and hover background start equal to the normal ones, so hovering changes
// nothing until a setter gives them their own values.
SkinButton::SkinButton(const QString& caption, QWidget* parent)
    : QAbstractButton(parent), textColor_(palette().color(QPalette::ButtonText)), hoverTextColor_(textColor_),
      background_(palette().color(QPalette::Button)), hoverBackground_(background_) {
    setText(caption);
    textFont_ = font();
    textFont_.setPixelSize(kDefaultTextPixels);
    setAttribute(Qt::WA_Hover);
}

// The focus field holds only while the button has focus and that focus came from the keyboard, so
// a click that focuses the button does not count.
SkinState SkinButton::state() const { return {hovering_, isDown(), !isEnabled(), hasFocus() && keyboardFocus_}; }

// With redraw false the change appears only at the next paint from another cause.
void SkinButton::refresh(bool redraw) {
    if (redraw)
        update();
}

void SkinButton::applyImageSize(const QSize& imageSize, bool resize) {
    if (!resize)
        return;
    const int margin = imageResizeMargin(shiftOnPress_, drawBorder_);
    QAbstractButton::resize(imageSize + QSize(margin, margin)); // the top-left corner stays
}

bool SkinButton::setIcons(const QIcon& normal, const QIcon& hover, const QSize& size, bool resize, bool redraw) {
    // Freeing first means a failed call leaves the button with no image at all, not the previous
    // one.
    freeImages();
    // An empty size fails as well: icons need an explicit size, whereas bitmaps carry their own.
    if (normal.isNull() || size.isEmpty()) {
        refresh(redraw);
        return false;
    }
    normalIcon_ = normal;
    hoverIcon_ = hover;
    iconSize_ = size;
    applyImageSize(size, resize);
    refresh(redraw);
    return true;
}

bool SkinButton::setBitmaps(const QPixmap& normal, const QPixmap& hover, bool resize, bool redraw) {
    freeImages();
    if (normal.isNull()) {
        refresh(redraw);
        return false;
    }
    normalBitmap_ = normal;
    hoverBitmap_ = hover;
    // Uses the logical size, so a 32 × 32 pixmap at ratio 2 resizes the button as for 16 × 16.
    applyImageSize(normal.deviceIndependentSize().toSize(), resize);
    refresh(redraw);
    return true;
}

std::optional<std::pair<QPixmap, QPixmap>> SkinButton::loadPictures(const QString& normalName, const QString& hoverName) {
    // Both are rendered at the widget's pixel ratio at the time of the call.
    const QPixmap normal = renderPicture(normalName, devicePixelRatioF());
    const QPixmap hover = hoverName.isEmpty() ? QPixmap() : renderPicture(hoverName, devicePixelRatioF());
    // Fails when the normal picture is missing or a hover picture that was named is missing; an
    // unnamed hover simply stays null.
    if (normal.isNull() || (!hoverName.isEmpty() && hover.isNull()))
        return std::nullopt;
    return std::pair{normal, hover};
}

bool SkinButton::setIcons(const QString& normalName, const QString& hoverName, bool resize, bool redraw) {
    const auto pictures = loadPictures(normalName, hoverName);
    if (!pictures)
        return setIcons(QIcon(), QIcon(), {}, resize, redraw); // frees everything, fails
    const auto& [normal, hover] = *pictures;
    // A null hover pixmap becomes a null icon, so painting falls back to the normal icon; the icon
    // size is the normal picture's logical size.
    return setIcons(QIcon(normal), hover.isNull() ? QIcon() : QIcon(hover), normal.deviceIndependentSize().toSize(), resize, redraw);
}

bool SkinButton::setBitmaps(const QString& normalName, const QString& hoverName, bool resize, bool redraw) {
    const auto pictures = loadPictures(normalName, hoverName);
    if (!pictures)
        return setBitmaps(QPixmap(), QPixmap(), resize, redraw); // frees everything, fails
    return setBitmaps(pictures->first, pictures->second, resize, redraw);
}

void SkinButton::freeImages() {
    // Clears both kinds, so after any setter the button holds icons or bitmaps, never a mix left
    // over from an earlier call.
    normalIcon_ = hoverIcon_ = QIcon();
    iconSize_ = QSize();
    normalBitmap_ = hoverBitmap_ = QPixmap();
}

void SkinButton::setTextFont(const QFont& font, bool redraw) { setField(textFont_, font, redraw); }

void SkinButton::setTextColors(const QColor& color, const QColor& hover, bool redraw) {
    textColor_ = color;
    hoverTextColor_ = hover.isValid() ? hover : color;
    refresh(redraw);
}

void SkinButton::setDrawText(bool draw, bool redraw) { setField(drawText_, draw, redraw); }

void SkinButton::setTextOffset(int x, int y, bool redraw) { setField(textOffset_, QPoint(x, y), redraw); }

void SkinButton::setDrawBorder(bool draw, bool redraw) { setField(drawBorder_, draw, redraw); }

void SkinButton::setFlat(bool flat, bool redraw) { setField(flat_, flat, redraw); }

void SkinButton::setShiftOnPress(bool shift, bool redraw) { setField(shiftOnPress_, shift, redraw); }

void SkinButton::setDrawFocusRect(bool draw, bool redraw) { setField(drawFocusRect_, draw, redraw); }

void SkinButton::setTransparent(bool transparent, const QColor& background, const QColor& hoverBackground, bool redraw) {
    transparent_ = transparent;
    // Invalid colours keep the current backgrounds, so setTransparent(false) alone switches to
    // filling with the colours already set.
    if (background.isValid())
        background_ = background;
    if (hoverBackground.isValid())
        hoverBackground_ = hoverBackground;
    refresh(redraw);
}

void SkinButton::setBackgroundImage(const QPixmap* source, bool redraw) {
    // The pointer is not owned and is read at paint time, so the pixmap must outlive its use here;
    // dropping the copy forces a fresh one.
    backgroundSource_ = source;
    backgroundCopy_ = QPixmap();
    refresh(redraw);
}

QSize SkinButton::sizeHint() const {
    const QFontMetrics metrics(textFont_);
    const int margin = imageResizeMargin(shiftOnPress_, drawBorder_);
    QSize image = iconSize_;
    // A bitmap's logical size is used when one is held; otherwise iconSize_, which is empty when
    // there is no image.
    if (!normalBitmap_.isNull())
        image = normalBitmap_.deviceIndependentSize().toSize();
    // Measured in textFont_, padded by 8 × 4; a 16 × 15 image and a 40 × 14 caption give 48 × 18
    // before the margin.
    const QSize caption = drawText_ ? metrics.size(Qt::TextSingleLine, text()) + QSize(8, 4) : QSize();
    return image.expandedTo(caption) + QSize(margin, margin);
}

void SkinButton::paintEvent(QPaintEvent*) {
    const SkinState now = state();
    QPainter painter(this);
    QRect content = rect();

    if (!transparent_) {
        // The hover background is also used while pressed, so a press keeps the lit look even
        // after the pointer leaves.
        painter.fillRect(content, now.hovering || now.pressed ? hoverBackground_ : background_);
    } else if (backgroundSource_ && !backgroundSource_->isNull()) {
        // The copy is cached and taken lazily; resizing or a new source clears it so the next
        // paint takes it again.
        if (backgroundCopy_.isNull()) {
            const qreal ratio = backgroundSource_->devicePixelRatio();
            // geometry() is in parent coordinates, scaled to the source's device pixels: a 30 × 20
            // button at (10, 20) on a ratio-2 source copies the rectangle (20, 40, 60, 40).
            const QRect place(geometry().topLeft() * ratio, size() * ratio);
            backgroundCopy_ = backgroundSource_->copy(place);
            // Carrying the ratio over makes the copy draw at exactly the button's logical size at
            // the origin.
            backgroundCopy_.setDevicePixelRatio(ratio);
        }
        painter.drawPixmap(0, 0, backgroundCopy_);
    } // else the parent shows through

    const SkinFrame frame = skinFrame(drawBorder_, flat_, now);
    if (drawBorder_) {
        drawFrame(painter, content, frame, palette()); // the outermost pixels
        // Content shrinks whenever borders are enabled, even when this state draws no frame, so
        // the image does not jump by a pixel when the frame appears under the pointer.
        content.adjust(1, 1, -1, -1);
    }
    const int shift = pressShift(shiftOnPress_, now);
    // The frame is already drawn, so only the image, caption and focus mark sink while pressed.
    content.translate(shift, shift);

    const bool lit = showsHoverImage(now);
    if (!normalIcon_.isNull()) {
        const QIcon& icon = lit && !hoverIcon_.isNull() ? hoverIcon_ : normalIcon_;
        // The Disabled mode lets QIcon produce its greyed variant; bitmaps below have no such
        // variant.
        icon.paint(&painter, content, Qt::AlignCenter, now.disabled ? QIcon::Disabled : QIcon::Normal);
    } else if (!normalBitmap_.isNull()) {
        // Bitmaps go at the content's top-left, unscaled, so a bitmap larger than the content
        // spills past it.
        painter.drawPixmap(content.topLeft(), lit && !hoverBitmap_.isNull() ? hoverBitmap_ : normalBitmap_);
    }

    if (drawText_ && !text().isEmpty()) {
        switch (skinTextColor(now)) {
        case SkinTextColor::Disabled: painter.setPen(palette().color(QPalette::Disabled, QPalette::ButtonText)); break;
        case SkinTextColor::Hover: painter.setPen(hoverTextColor_); break;
        case SkinTextColor::Normal: painter.setPen(textColor_); break;
        }
        painter.setFont(textFont_);
        // The text offset applies after the press shift, so the caption sinks too;
        // TextShowMnemonic draws "&x" as an underlined x, and TextDontClip lets long text run past
        // the content.
        painter.drawText(content.translated(textOffset_), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic | Qt::TextDontClip,
                         text());
    }

    if (showsFocusMark(drawFocusRect_, hasFocus(), now)) {
        // Dots in the text's colour over a pale line, inside the face: one of the two stands out
        // on any picture behind the button, light or dark.
        const QColor dots = drawText_ && !text().isEmpty() ? painter.pen().color() : palette().color(QPalette::WindowText);
        // The inset is at most 3, smaller on small buttons: 30 × 12 content gives min(3, 12 / 6) =
        // 2.
        const int inset = qMin(3, qMin(content.width(), content.height()) / 6);
        // The extra −1 on the right and bottom is needed because a 1-pixel pen outline of a QRect
        // covers one pixel beyond its width and height.
        const QRect mark = content.adjusted(inset, inset, -inset - 1, -inset - 1);
        painter.setBrush(Qt::NoBrush);
        // The pale solid line goes down first, then the dotted line over it, so the gaps between
        // dots show the pale line.
        painter.setPen(QPen(QColor(255, 255, 255, 200), 1));
        painter.drawRect(mark);
        painter.setPen(QPen(dots, 1, Qt::DotLine));
        painter.drawRect(mark);
    }
}

void SkinButton::focusInEvent(QFocusEvent* event) {
    // A window coming back to the front or a closed popup returns the focus the way it was given.
    switch (event->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason: keyboardFocus_ = true; break;
    // Reactivation and popups leave keyboardFocus_ as it was; every other reason, mouse clicks
    // included, clears it.
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason: break;
    default: keyboardFocus_ = false; break;
    }
    // Repaints so the focus mark appears or disappears according to the reason just recorded.
    update();
    QAbstractButton::focusInEvent(event);
}

void SkinButton::focusOutEvent(QFocusEvent* event) {
    // keyboardFocus_ is kept, but state() also requires hasFocus(), so the mark goes away in this
    // repaint.
    update();
    QAbstractButton::focusOutEvent(event);
}

void SkinButton::enterEvent(QEnterEvent* event) {
    // The guard avoids a repaint when the hover state has not changed.
    if (!hovering_) {
        hovering_ = true;
        update();
    }
    QAbstractButton::enterEvent(event);
}

void SkinButton::leaveEvent(QEvent* event) {
    if (hovering_) {
        hovering_ = false;
        update();
    }
    QAbstractButton::leaveEvent(event);
}

void SkinButton::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    backgroundCopy_ = QPixmap(); // the next paint takes the part behind the new size
}

} // namespace tovarel
