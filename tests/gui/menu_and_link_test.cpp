// The flat menus (colours, derived pictures, entry sizes, access keys, a command's one picture)
// and the hyperlink label (colours, underline modes, failure texts, opening through the desktop).
#include "tests/gui/recording_launcher.h"
#include "ui/hyperlink_label.h"
#include "ui/icon_menu.h"
#include "tools/shell.h"
#include "ui/menu_look.h"

#include <QApplication>
#include <QEnterEvent>
#include <QPointer>
#include <QStyleOptionMenuItem>
#include <QTest>
#include <gtest/gtest.h>

namespace tovarel {
namespace {

TEST(MenuLookTest, ColoursComeFromThePalette) {
    QPalette palette;
    palette.setColor(QPalette::Base, QColor(255, 255, 255));
    palette.setColor(QPalette::Button, QColor(212, 208, 200));
    palette.setColor(QPalette::Highlight, QColor(10, 36, 106));
    const FlatMenuColors colors = flatMenuColors(palette);
    EXPECT_EQ(colors.body, QColor(249, 249, 249)) << "the window colour, 2 % darker";
    EXPECT_EQ(colors.pictureColumn, QColor(222, 219, 213)) << "the button face, a quarter lighter";
    EXPECT_EQ(colors.selectionFill, QColor(218, 222, 232)) << "the highlight, 85 % lighter";
    EXPECT_EQ(colors.selectionFrame, QColor(10, 36, 106));
    EXPECT_EQ(lighten(QColor(0, 100, 255), 0.5), QColor(127, 177, 255));
}

TEST(MenuLookTest, DerivedPicturesChangeOnlyWhatIsDrawn) {
    QImage picture(16, 15, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    picture.setPixelColor(3, 4, QColor(0, 0, 0));
    picture.setPixelColor(5, 6, QColor(200, 100, 50));
    const QColor shadow(128, 128, 128);

    const QImage washed = washedPicture(picture);
    EXPECT_EQ(washed.pixelColor(3, 4), QColor(76, 76, 76));
    EXPECT_EQ(washed.pixelColor(5, 6), QColor(216, 146, 111));
    const QImage shade = shadowPicture(picture, shadow);
    EXPECT_EQ(shade.pixelColor(3, 4), QColor(190, 190, 190)) << "every drawn pixel in the lightened shadow colour";
    EXPECT_EQ(shade.pixelColor(5, 6), QColor(190, 190, 190));
    const QImage grey = disabledPicture(picture, shadow);
    EXPECT_EQ(grey.pixelColor(3, 4), shadow) << "black stays the shadow colour";
    EXPECT_EQ(grey.pixelColor(5, 6), QColor(186, 186, 186)) << "brightness 350/3 of 255 lightens the shadow";
    for (const QImage* image : {&washed, &shade, &grey})
        EXPECT_EQ(image->pixelColor(0, 0).alpha(), 0) << "transparent stays transparent";
}

TEST(MenuLookTest, EntrySizesAndAccessKeys) {
    EXPECT_EQ(menuPictureColumnWidth(), 23);
    EXPECT_EQ(menuEntrySize(100, 13), QSize(100 + 16 + 7 + 8, 22)) << "the picture sets the height";
    EXPECT_EQ(menuEntrySize(100, 20), QSize(131, 26)) << "a large font sets it";
    const QStringList popup = {"&Play", "&Remove\tDel", "Remove Al&l", "", "&Convert to MP3", "Co&nvert to WAV", "Con&vert All to MP3"};
    EXPECT_EQ(menuCharacterEntry(popup, 'r'), 1);
    EXPECT_EQ(menuCharacterEntry(popup, 'R'), 1) << "any letter case";
    EXPECT_EQ(menuCharacterEntry(popup, 'l'), 2);
    EXPECT_EQ(menuCharacterEntry(popup, 'v'), 6);
    EXPECT_EQ(menuCharacterEntry(popup, 'x'), -1);
}

TEST(IconMenuTest, ACommandHasOnePictureWhereverItStands) {
    QImage picture(16, 15, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    IconMenu::setCommandPicture(1006, picture);
    IconMenu first, second;
    QAction* a = first.addEntry("&Play", 1006);
    QAction* b = second.addEntry("&Play", 1006);
    QAction* plain = second.addEntry("&Merge MP3...", 1029);
    QAction* shortcut = first.addEntry("&Delete\tShift+Del", 1026);
    EXPECT_FALSE(a->icon().isNull());
    EXPECT_EQ(a->icon().cacheKey(), b->icon().cacheKey());
    EXPECT_TRUE(plain->icon().isNull());
    EXPECT_EQ(shortcut->text(), "&Delete");
    EXPECT_EQ(shortcut->shortcut(), QKeySequence("Shift+Del"));

    // Entries with and without a picture start their text at the same place.
    QStyleOptionMenuItem option;
    option.initFrom(&second);
    option.menuItemType = QStyleOptionMenuItem::Normal;
    option.text = "&Merge MP3...";
    option.font = second.font();
    const QSize size = second.style()->sizeFromContents(QStyle::CT_MenuItem, &option, {}, &second);
    EXPECT_GE(size.width(), menuPictureColumnWidth() + kMenuTextGap + QFontMetrics(option.font).horizontalAdvance("Merge MP3..."));
    option.menuItemType = QStyleOptionMenuItem::Separator;
    EXPECT_EQ(second.style()->sizeFromContents(QStyle::CT_MenuItem, &option, {}, &second).height(), kMenuSeparatorHeight);
    second.addSeparator();
    second.addEntry("&About", 1021);
    second.popup(QPoint(0, 0));
    EXPECT_EQ(second.actionGeometry(second.actions()[2]).height(), kMenuSeparatorHeight) << "separators take their place";
    second.hide();
    IconMenu::setCommandPicture(1006, QImage());
}

TEST(IconMenuTest, ATypedAccessKeyRunsTheFirstMatchingEntryAtOnce) {
    IconMenu menu;
    int played = 0, removed = 0;
    QObject::connect(menu.addEntry("&Play", 1), &QAction::triggered, [&] { ++played; });
    QObject::connect(menu.addEntry("&Remove\tDel", 2), &QAction::triggered, [&] { ++removed; });
    QAction* disabled = menu.addEntry("Remove Al&l", 3);
    disabled->setEnabled(false);
    menu.popup(QPoint(10, 10));
    QTest::keyClick(&menu, Qt::Key_R);
    EXPECT_EQ(removed, 1);
    EXPECT_FALSE(menu.isVisible());
    menu.popup(QPoint(10, 10));
    QTest::keyClick(&menu, Qt::Key_L);
    EXPECT_EQ(played + removed, 1) << "a disabled entry does not run";
    menu.hide();

    // A menu that deletes itself on close is gone after an access key ran its entry.
    QPointer<IconMenu> transient = new IconMenu;
    transient->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(transient->addEntry("&Play", 1), &QAction::triggered, [&] { ++played; });
    transient->popup(QPoint(10, 10));
    QTest::keyClick(transient.data(), Qt::Key_P);
    EXPECT_EQ(played, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(transient.isNull());
}

TEST(HyperlinkRulesTest, ColoursUnderlinesAndFailureTexts) {
    EXPECT_EQ(linkTextColor(false, false), QColor(0, 0, 238));
    EXPECT_EQ(linkTextColor(false, true), QColor(85, 26, 139));
    EXPECT_EQ(linkTextColor(true, true), QColor(255, 0, 0));
    EXPECT_EQ(linkTextColor(true, false), QColor(255, 0, 0));
    for (const bool hovering : {false, true}) {
        EXPECT_TRUE(linkUnderlined(UnderlineMode::Always, hovering));
        EXPECT_FALSE(linkUnderlined(UnderlineMode::Never, hovering));
        EXPECT_EQ(linkUnderlined(UnderlineMode::WhileHovering, hovering), hovering);
    }
    EXPECT_EQ(hyperlinkErrorText(26), "Unable to open hyperlink:\n\nA sharing violation occurred. ");
    EXPECT_EQ(hyperlinkErrorText(2), "Unable to open hyperlink:\n\nThe specified file was not found.");
    EXPECT_EQ(hyperlinkErrorText(31), "Unable to open hyperlink:\n\nThere is no application associated\nwith the given filename extension.");
    EXPECT_EQ(hyperlinkErrorText(4), "Unable to open hyperlink:\n\nUnknown Error (4) occurred.");
}

class HyperlinkLabelTest : public ::testing::Test {
protected:
    void SetUp() override { setDesktopLauncherForTesting(&launcher); }
    void TearDown() override { setDesktopLauncherForTesting(nullptr); }
    void enter(QWidget& widget) {
        QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(&widget, &event);
    }
    void leave(QWidget& widget) {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(&widget, &event);
    }
    // The timer looks every 100 ms; a busy machine may take longer.
    static void waitForHoverEnd(const HyperlinkLabel& link) {
        for (int i = 0; i < 200 && link.isHovering(); ++i)
            QTest::qWait(10);
    }
    testing::RecordingLauncher launcher;
};

TEST_F(HyperlinkLabelTest, TextTargetAndSize) {
    HyperlinkLabel empty("", "https://www.quenvia.example/ovanta/");
    EXPECT_EQ(empty.text(), "https://www.quenvia.example/ovanta/") << "an empty text shows the target";
    HyperlinkLabel untargeted("mailto:support@quenvia.example");
    EXPECT_EQ(untargeted.target(), "mailto:support@quenvia.example") << "an empty target takes the text";
    HyperlinkLabel link("Visit Tovarel Homepage", "https://www.quenvia.example/ovanta/");
    EXPECT_EQ(link.toolTip(), "https://www.quenvia.example/ovanta/");
    QFont underlined = link.font();
    underlined.setUnderline(true);
    EXPECT_EQ(link.width(), QFontMetrics(underlined).horizontalAdvance("Visit Tovarel Homepage")) << "fitted to its text";
    link.setTarget("https://example.org/");
    EXPECT_EQ(link.toolTip(), "https://example.org/");
}

TEST_F(HyperlinkLabelTest, UnderlineModesAndHover) {
    HyperlinkLabel link("Feedback and Support", "mailto:support@quenvia.example");
    link.move(400, 400); // away from where the pointer is
    link.show();
    EXPECT_FALSE(link.isUnderlined());
    enter(link);
    EXPECT_TRUE(link.isHovering());
    EXPECT_TRUE(link.isUnderlined()) << "underlined under the pointer";
    EXPECT_EQ(link.currentColor(), QColor(255, 0, 0));
    leave(link);
    EXPECT_TRUE(link.isHovering()) << "the hover ends at the next look of the timer";
    waitForHoverEnd(link);
    EXPECT_FALSE(link.isHovering());
    EXPECT_FALSE(link.isUnderlined());

    link.setUnderline(UnderlineMode::Always);
    EXPECT_TRUE(link.isUnderlined());
    enter(link);
    leave(link);
    waitForHoverEnd(link);
    EXPECT_FALSE(link.isHovering());
    EXPECT_TRUE(link.isUnderlined()) << "mode 1 stays underlined after the pointer leaves";

    link.setUnderline(UnderlineMode::Never);
    enter(link);
    EXPECT_FALSE(link.isUnderlined());
}

TEST_F(HyperlinkLabelTest, AClickAnnouncesTheTargetAndTheOwnerSetsVisited) {
    HyperlinkLabel link("Visit Tovarel Homepage", "https://www.quenvia.example/ovanta/");
    QStringList announced;
    QObject::connect(&link, &HyperlinkLabel::activated, [&](const QString& target) { announced << target; });
    link.show();
    QTest::mouseClick(&link, Qt::LeftButton);
    EXPECT_EQ(announced, QStringList{"https://www.quenvia.example/ovanta/"});
    EXPECT_TRUE(launcher.opened.isEmpty()) << "the label itself opens nothing";
    EXPECT_FALSE(link.isVisited());
    link.setVisited(true);
    EXPECT_EQ(link.currentColor(), QColor(85, 26, 139)) << "visited colour once the pointer is away";
    link.setVisited(false);
    EXPECT_EQ(link.currentColor(), QColor(0, 0, 238));
    QTest::mouseClick(&link, Qt::RightButton);
    EXPECT_EQ(announced.size(), 1) << "only the left button";
}

} // namespace
} // namespace tovarel
