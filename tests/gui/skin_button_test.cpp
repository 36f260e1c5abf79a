// The skinned button: its frame, text colour and image choices, its size for its images, and how
// it paints hovered, pressed and disabled.
#include "tests/gui/screenshot.h"
#include "ui/skin_button.h"

#include <QApplication>
#include <QEnterEvent>
#include <QPainter>
#include <gtest/gtest.h>

namespace tovarel {
namespace {

// The first argument of skinFrame turns the frame on, and the second makes it flat. A flat frame
// appears only when hovering or pressed, while a solid frame is raised until pressed. Disabled
// buttons keep their frames but lose the hover colour and image. Keyboard focus gets the hover
// colour and image without a frame.
TEST(SkinRulesTest, FramesTextColoursAndImages) {
    // Designated initialisers set only the listed flags; the rest keep the defaults they have in
    // idle.
    const SkinState idle{}, hover{.hovering = true}, pressed{.pressed = true}, hoverPressed{.hovering = true, .pressed = true},
        disabled{.disabled = true}, disabledHover{.hovering = true, .disabled = true}, keyboard{.keyboardFocus = true},
        disabledKeyboard{.disabled = true, .keyboardFocus = true};
    const struct {
        SkinState state;
        SkinFrame flatFrame, solidFrame;
        SkinTextColor text;
        bool hoverImage;
    } cases[] = {
        {idle, SkinFrame::None, SkinFrame::Raised, SkinTextColor::Normal, false},
        {hover, SkinFrame::Raised, SkinFrame::Raised, SkinTextColor::Hover, true},
        {pressed, SkinFrame::Sunken, SkinFrame::Sunken, SkinTextColor::Hover, true},
        {hoverPressed, SkinFrame::Sunken, SkinFrame::Sunken, SkinTextColor::Hover, true},
        {disabled, SkinFrame::None, SkinFrame::Raised, SkinTextColor::Disabled, false},
        {disabledHover, SkinFrame::Raised, SkinFrame::Raised, SkinTextColor::Disabled, false},
        {keyboard, SkinFrame::None, SkinFrame::Raised, SkinTextColor::Hover, true},
        {disabledKeyboard, SkinFrame::None, SkinFrame::Raised, SkinTextColor::Disabled, false},
    };
    for (const auto& c : cases) {
        // The trace prints the hovering, pressed and disabled flags as digits.
        SCOPED_TRACE(::testing::Message() << c.state.hovering << c.state.pressed << c.state.disabled);
        EXPECT_EQ(skinFrame(true, true, c.state), c.flatFrame);
        EXPECT_EQ(skinFrame(true, false, c.state), c.solidFrame);
        EXPECT_EQ(skinFrame(false, true, c.state), SkinFrame::None) << "no border, no frame";
        EXPECT_EQ(skinTextColor(c.state), c.text);
        EXPECT_EQ(showsHoverImage(c.state), c.hoverImage);
    }
    // The focus mark: keyboard focus always shows; other focus only where the button asks for it.
    EXPECT_TRUE(showsFocusMark(false, true, keyboard));
    // A disabled button shows no mark even with keyboard focus, as in the last of these checks.
    EXPECT_FALSE(showsFocusMark(false, true, idle)) << "focus from a click shows no mark";
    EXPECT_TRUE(showsFocusMark(true, true, idle));
    EXPECT_FALSE(showsFocusMark(true, false, idle));
    EXPECT_FALSE(showsFocusMark(true, true, disabledKeyboard));
    // The one-pixel shift happens only while pressed and when shifting is turned on.
    EXPECT_EQ(pressShift(true, pressed), 1);
    EXPECT_EQ(pressShift(false, pressed), 0);
    EXPECT_EQ(pressShift(true, hover), 0);
    // The border adds 2 pixels and the shift adds 1. For example, a 108 by 26 image with both
    // makes a 111 by 29 button.
    EXPECT_EQ(imageResizeMargin(true, true), 3);
    EXPECT_EQ(imageResizeMargin(true, false), 1);
    EXPECT_EQ(imageResizeMargin(false, true), 2);
    EXPECT_EQ(imageResizeMargin(false, false), 0);
}

QPixmap solid(QSize size, const QColor& color) {
    QPixmap pixmap(size);
    pixmap.fill(color);
    return pixmap;
}

// The grab is converted to RGB32 so pixel colours compare by value alone.
QImage render(SkinButton& button) { return button.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// The pixels of `image` in `color`.
int countColor(const QImage& image, const QColor& color) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == color;
    return count;
}

// A synthetic enter event at a point inside the button sets its hover state without a real
// pointer.
void hoverOver(SkinButton& button) {
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(&button, &enter);
}

void leave(SkinButton& button) {
    QEvent leaveEvent(QEvent::Leave);
    QApplication::sendEvent(&button, &leaveEvent);
}

TEST(SkinButtonTest, ResizesToItsImagesByBorderAndShift) {
    SkinButton button;
    // The button is moved first so the test can show that resizing keeps its top-left corner.
    button.move(15, 59);
    ASSERT_TRUE(button.setBitmaps(solid({108, 26}, Qt::blue), solid({108, 26}, Qt::red), true));
    // 108 + 3 = 111 and 26 + 3 = 29.
    EXPECT_EQ(button.size(), QSize(111, 29)) << "border and shift: 3 pixels more";
    button.setDrawBorder(false);
    ASSERT_TRUE(button.setBitmaps(solid({108, 26}, Qt::blue), solid({108, 26}, Qt::red), true));
    // With the border off, only the shift's pixel remains: 108 + 1 = 109 and 26 + 1 = 27, at the
    // same position.
    EXPECT_EQ(button.geometry(), QRect(15, 59, 109, 27)) << "shift only: 1 pixel more; the corner stays";
    button.setShiftOnPress(false);
    // With both border and shift off, the button takes the icon size exactly.
    ASSERT_TRUE(button.setIcons(QIcon(solid({16, 16}, Qt::green)), QIcon(), QSize(16, 16), true));
    EXPECT_EQ(button.size(), QSize(16, 16));
    EXPECT_FALSE(button.setBitmaps(QPixmap(), QPixmap(), true)) << "a missing image";
    EXPECT_FALSE(button.setIcons(":/no/such/picture.svg", QString(), true));
    // A setter that returns false leaves the 16 by 16 size from the last successful call.
    EXPECT_EQ(button.size(), QSize(16, 16)) << "a failed setter resizes nothing";
}

TEST(SkinButtonTest, HoverLightsTheFaceAndPressSinksIt) {
    QWidget parent;
    parent.resize(200, 100);
    SkinButton button("", &parent);
    button.setDrawText(false);
    button.setDrawBorder(false);
    button.setGeometry(10, 10, 40, 20);
    // The final false keeps the 40 by 20 geometry set above instead of sizing the button to the 20
    // by 10 images.
    ASSERT_TRUE(button.setBitmaps(solid({20, 10}, Qt::blue), solid({20, 10}, Qt::red), false));
    parent.show();

    // With no border and no text, pixel (0, 0) is the face's top-left pixel.
    EXPECT_EQ(render(button).pixelColor(0, 0), QColor(Qt::blue));
    hoverOver(button);
    EXPECT_TRUE(button.isHovering());
    EXPECT_EQ(render(button).pixelColor(0, 0), QColor(Qt::red)) << "the hover face";
    leave(button);
    EXPECT_FALSE(button.isHovering());
    EXPECT_EQ(render(button).pixelColor(0, 0), QColor(Qt::blue));

    button.setDown(true);
    const QImage pressed = render(button);
    EXPECT_NE(pressed.pixelColor(0, 0), QColor(Qt::red)) << "the face moved one pixel right and down";
    EXPECT_EQ(pressed.pixelColor(1, 1), QColor(Qt::red));
    // The 20 by 10 image shifted by one covers (1, 1) to (20, 10), so (20, 10) is its last pixel.
    EXPECT_EQ(pressed.pixelColor(20, 10), QColor(Qt::red));
    button.setShiftOnPress(false);
    // With the shift off, the pressed face stays at the origin.
    EXPECT_EQ(render(button).pixelColor(0, 0), QColor(Qt::red));
    button.setDown(false);

    button.setEnabled(false);
    // A disabled button ignores hover for its image, as showsHoverImage gives for disabled states.
    hoverOver(button);
    EXPECT_EQ(render(button).pixelColor(0, 0), QColor(Qt::blue)) << "a disabled button shows its normal face";
}

TEST(SkinButtonTest, DisabledBitmapButtonsDifferOnlyInTextColour) {
    QWidget parent;
    parent.resize(200, 100);
    SkinButton button("Convert", &parent);
    button.setDrawBorder(false);
    button.setGeometry(0, 0, 109, 27);
    // A distinct grey is used so the caption's pixels can be counted.
    const QColor text(53, 53, 53);
    button.setTextColors(text);
    EXPECT_EQ(button.hoverTextColor(), text) << "no hover colour given: the same colour";
    // An empty second image gives this button no hover face.
    ASSERT_TRUE(button.setBitmaps(solid({108, 26}, QColor(230, 230, 230)), QPixmap(), false));
    parent.show();
    const QImage enabled = render(button);
    button.setEnabled(false);
    const QImage disabled = render(button);
    EXPECT_GT(countColor(enabled, text), 0);
    EXPECT_EQ(countColor(disabled, text), 0) << "the caption is greyed";
    // The face is the same: outside the caption's box every pixel matches.
    const QRect caption = QFontMetrics(button.font()).boundingRect(QRect(0, 0, 109, 27), Qt::AlignCenter, "Convert").adjusted(-6, -3, 6, 3);
    for (int y = 0; y < enabled.height(); ++y) {
        for (int x = 0; x < enabled.width(); ++x) {
            if (!caption.contains(x, y)) {
                // ASSERT stops at the first differing pixel instead of reporting thousands.
                ASSERT_EQ(enabled.pixel(x, y), disabled.pixel(x, y)) << x << "," << y;
            }
        }
    }
}

TEST(SkinButtonTest, FlatBorderShowsOnlyUnderThePointer) {
    QWidget parent;
    parent.resize(100, 100);
    SkinButton button("", &parent);
    button.setDrawText(false);
    button.setGeometry(5, 5, 21, 21);
    // An opaque face of one known grey, so frame pixels stand out from it.
    button.setTransparent(false, QColor(200, 200, 200), QColor(200, 200, 200));
    parent.show();
    // The frame is drawn in the palette's Light and Dark colours, which are read here rather than
    // assumed.
    const QRgb face = qRgb(200, 200, 200), light = button.palette().color(QPalette::Light).rgb(),
               dark = button.palette().color(QPalette::Dark).rgb();
    EXPECT_EQ(render(button).pixel(0, 0), face) << "no frame away from the pointer";
    hoverOver(button);
    EXPECT_EQ(render(button).pixel(0, 0), light) << "raised under the pointer: light above and left";
    // (20, 20) is the bottom-right pixel of the 21 by 21 button.
    EXPECT_EQ(render(button).pixel(20, 20), dark) << "dark below and right";
    button.setDown(true);
    // Sunken swaps the colours, so the top-left turns dark.
    EXPECT_EQ(render(button).pixel(0, 0), dark) << "sunken while pressed";
    button.setDown(false);
    leave(button);
    EXPECT_EQ(render(button).pixel(0, 0), face);
}

// The button paints the part of the given picture that lies under its own geometry.
TEST(SkinButtonTest, TakesItsBackgroundFromThePictureBehindIt) {
    QWidget parent;
    parent.resize(100, 60);
    QPixmap picture(100, 60);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        // The dark green square sits exactly where the button is placed.
        painter.fillRect(QRect(30, 20, 10, 10), Qt::darkGreen);
    }
    SkinButton button("", &parent);
    button.setDrawText(false);
    button.setDrawBorder(false);
    button.setGeometry(30, 20, 10, 10);
    button.setBackgroundImage(&picture);
    parent.show();
    EXPECT_EQ(render(button).pixelColor(5, 5), QColor(Qt::darkGreen));
    // After the move, the button's area at (5, 5) lies over white, which shows its copy was taken
    // again.
    button.setGeometry(0, 0, 12, 12); // moved and resized: a new copy
    EXPECT_EQ(render(button).pixelColor(5, 5), QColor(Qt::white));
}

} // namespace
} // namespace tovarel
