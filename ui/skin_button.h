// A push button drawn over a copy of the picture behind it: an image or icon, a caption, a frame
// that shows under the pointer, content that sinks by a pixel while pressed, a hand cursor.
#pragma once

#include "ui/skin_rules.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <optional>
#include <utility>

namespace tovarel {

class SkinButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit SkinButton(const QString& caption = {}, QWidget* parent = nullptr);

    // Icons are drawn centred (greyed when disabled), bitmaps at the content's top-left corner;
    // an icon wins over a bitmap. Each setter frees the previous images first. With `resize` the
    // button takes the normal image's size plus imageResizeMargin(). False (nothing kept) when the
    // normal image is missing.
    bool setIcons(const QIcon& normal, const QIcon& hover, const QSize& size, bool resize, bool redraw = true);
    bool setBitmaps(const QPixmap& normal, const QPixmap& hover, bool resize, bool redraw = true);
    // The same from the program's built-in pictures (SVG rendered at their own size); an empty
    // hover name means none.
    bool setIcons(const QString& normalName, const QString& hoverName, bool resize, bool redraw = true);
    bool setBitmaps(const QString& normalName, const QString& hoverName, bool resize, bool redraw = true);
    void freeImages();

    void setTextFont(const QFont& font, bool redraw = true);
    // An invalid hover colour means the same as `color`.
    void setTextColors(const QColor& color, const QColor& hover = QColor(), bool redraw = true);
    void setDrawText(bool draw, bool redraw = true);
    void setTextOffset(int x, int y, bool redraw = true);
    void setDrawBorder(bool draw, bool redraw = true);
    void setFlat(bool flat, bool redraw = true);
    void setShiftOnPress(bool shift, bool redraw = true);
    void setDrawFocusRect(bool draw, bool redraw = true);
    // Transparent buttons show the picture behind them; others fill with the background colours.
    void setTransparent(bool transparent, const QColor& background = QColor(), const QColor& hoverBackground = QColor(),
                        bool redraw = true);
    // The parent's background picture (not owned) from which the button takes the part behind it;
    // null: the parent shows through. The copy is taken again at the next paint.
    void setBackgroundImage(const QPixmap* source, bool redraw = true);

    bool isHovering() const { return hovering_; }
    SkinState state() const;
    QColor textColor() const { return textColor_; }
    QColor hoverTextColor() const { return hoverTextColor_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void applyImageSize(const QSize& imageSize, bool resize);
    // Both built-in pictures, or none when one that is named is missing.
    std::optional<std::pair<QPixmap, QPixmap>> loadPictures(const QString& normalName, const QString& hoverName);
    void refresh(bool redraw);
    template <typename T>
    void setField(T& field, T value, bool redraw) {
        field = std::move(value);
        refresh(redraw);
    }

    QIcon normalIcon_, hoverIcon_;
    QSize iconSize_;
    QPixmap normalBitmap_, hoverBitmap_;
    const QPixmap* backgroundSource_ = nullptr;
    QPixmap backgroundCopy_;
    bool hovering_ = false;
    bool keyboardFocus_ = false; // the last focus came from the keyboard
    QColor textColor_, hoverTextColor_;
    QFont textFont_;
    QPoint textOffset_;
    bool drawText_ = true;
    bool drawFocusRect_ = false;
    bool drawBorder_ = true;
    bool flat_ = true;
    bool shiftOnPress_ = true;
    bool transparent_ = true;
    QColor background_, hoverBackground_;
};

// A built-in SVG picture rendered at its own size for the screen's pixel ratio; null when missing.
QPixmap renderPicture(const QString& name, qreal devicePixelRatio);

} // namespace tovarel
