// Popup menus with pictures, in a flat look.
#include "ui/icon_menu.h"

#include "ui/menu_look.h"

#include <QHash>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionMenuItem>

namespace tovarel {
namespace {

// One table from command number to picture, shared by every IconMenu in the program and built on
// first use.
QHash<int, QIcon>& commandIcons() {
    static QHash<int, QIcon> icons;
    return icons;
}

// The three pictures derived from a command's picture, made once per picture.
struct PictureSet {
    // Each pixmap carries the device pixel ratio it was made for, so it draws at the logical
    // picture size.
    QPixmap normal, washed, shadow, disabled;
};

const PictureSet& picturesOf(const QIcon& icon, const QColor& shadow, qreal ratio) {
    static QHash<qint64, PictureSet> cache;
    // The ratio times 100 goes into the top bits: the same icon at ratio 1.0 and 1.5 gets keys
    // differing by 100<<48 and 150<<48, hence separate entries.
    const qint64 key = icon.cacheKey() ^ (static_cast<qint64>(ratio * 100) << 48);
    auto found = cache.find(key);
    if (found != cache.end())
        return *found;
    // Renders the icon at kMenuPictureSize scaled by the ratio; the washed, shadow and disabled
    // pictures are all made from this one image.
    const QImage normal = icon.pixmap(kMenuPictureSize, ratio).toImage();
    const auto pixmap = [ratio](const QImage& image) {
        QPixmap result = QPixmap::fromImage(image);
        result.setDevicePixelRatio(ratio);
        return result;
    };
    return *cache.insert(key, PictureSet{pixmap(normal), pixmap(washedPicture(normal)), pixmap(shadowPicture(normal, shadow)),
                                         pixmap(disabledPicture(normal, shadow))});
}

// Every IconMenu points at this single style object.
FlatMenuStyle& flatMenuStyle() {
    static FlatMenuStyle* style = new FlatMenuStyle; // lives as long as the program
    return *style;
}

} // namespace

IconMenu::IconMenu(QWidget* parent) : QMenu(parent) { setStyle(&flatMenuStyle()); }

void IconMenu::setCommandPicture(int command, const QImage& picture) {
    // A null image removes the command's picture, so entries added afterwards get an empty icon;
    // entries already added keep theirs.
    if (picture.isNull())
        commandIcons().remove(command);
    else
        commandIcons().insert(command, QIcon(QPixmap::fromImage(picture)));
}

// An unknown command yields a null icon, which drawControl paints with no picture.
QIcon IconMenu::commandIcon(int command) { return commandIcons().value(command); }

QAction* IconMenu::addEntry(const QString& text, int command) {
    // A tab splits label from shortcut: "Open\tCtrl+O" becomes the entry "Open" with Ctrl+O as its
    // shortcut.
    const QStringList parts = text.split('\t');
    QAction* action = addAction(commandIcon(command), parts.front());
    if (parts.size() > 1)
        action->setShortcut(QKeySequence(parts.back()));
    action->setShortcutVisibleInContextMenu(true);
    action->setIconVisibleInMenu(true);
    // The command number rides on the action so whoever handles the triggered action can tell
    // which command was picked.
    action->setData(command);
    return action;
}

void IconMenu::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    // Only a single printable character without modifiers is looked up; everything else, including
    // arrows and Enter, goes to QMenu.
    if (typed.size() == 1 && typed.front().isPrint() && event->modifiers() == Qt::NoModifier) {
        QStringList texts;
        const QList<QAction*> entries = actions();
        for (const QAction* action : entries)
            texts << action->text();
        // menuCharacterEntry picks the index of the entry the character selects, or a negative
        // value when none matches.
        const int entry = menuCharacterEntry(texts, typed.front());
        if (entry >= 0) {
            // Held through QPointer so the check after close() notices if the action was deleted
            // along with the menu.
            const QPointer<QAction> action = entries[entry];
            if (action->isEnabled()) {
                close(); // a menu that deletes itself on close goes once control returns here
                if (action)
                    action->trigger();
            }
            // A matching entry is consumed even when disabled, so QMenu never gets the key.
            event->accept();
            return;
        }
    }
    QMenu::keyPressEvent(event);
}

FlatMenuStyle::FlatMenuStyle() : QProxyStyle() {}

// Picture size drives the small-icon metric; the panel has a 1-pixel frame, no side margin and a
// 1-pixel margin above and below.
int FlatMenuStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    switch (metric) {
    case PM_SmallIconSize: return kMenuPictureSize.width();
    case PM_MenuPanelWidth: return 1;
    case PM_MenuHMargin: return 0;
    case PM_MenuVMargin: return 1;
    default: return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QSize FlatMenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size, const QWidget* widget) const {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (type != CT_MenuItem || !item)
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    if (item->menuItemType == QStyleOptionMenuItem::Separator)
        return {1, kMenuSeparatorHeight}; // a width of 0 would hide the separator
    const QFontMetrics metrics(item->font);
    const QStringList parts = item->text.split('\t');
    // Mnemonic ampersands take no space: "&Open" is measured as "Open".
    int textWidth = metrics.horizontalAdvance(QString(parts.front()).remove('&'));
    if (parts.size() > 1)
        textWidth += metrics.horizontalAdvance(QStringLiteral("    ")) + metrics.horizontalAdvance(parts.back()) + kMenuPictureSize.width();
    // menuEntrySize turns the text width and line height into the entry's full size.
    return menuEntrySize(textWidth, metrics.height());
}

void FlatMenuStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const {
    // A panel is filled with the body colour and then framed; a bare frame only gets the outline.
    if (element == PE_PanelMenu || element == PE_FrameMenu) {
        const FlatMenuColors colors = flatMenuColors(option->palette);
        if (element == PE_PanelMenu)
            painter->fillRect(option->rect, colors.body);
        painter->setPen(option->palette.color(QPalette::Dark));
        // Shrunk by one so the 1-pixel outline stays inside the rectangle on the right and bottom.
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void FlatMenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element != CE_MenuItem || !item) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const FlatMenuColors colors = flatMenuColors(item->palette);
    const QRect rect = item->rect;
    const int column = menuPictureColumnWidth();
    painter->save();
    painter->fillRect(rect, colors.body);
    // The picture column strip runs down the left of every entry, separators included.
    painter->fillRect(QRect(rect.left(), rect.top(), column, rect.height()), colors.pictureColumn);

    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        // Two lines one pixel apart, dark above light, starting after the picture column and its
        // spacing.
        const int y = rect.top() + rect.height() / 2;
        painter->setPen(colors.separatorDark);
        painter->drawLine(rect.left() + column + kMenuPictureSpacing, y, rect.right(), y);
        painter->setPen(colors.separatorLight);
        painter->drawLine(rect.left() + column + kMenuPictureSpacing, y + 1, rect.right(), y + 1);
        painter->restore();
        return;
    }

    const bool enabled = item->state & State_Enabled;
    const bool selected = enabled && (item->state & State_Selected); // a disabled entry never shows selected
    if (selected) {
        painter->fillRect(rect.adjusted(0, 0, -1, -1), colors.selectionFill);
        painter->setPen(colors.selectionFrame);
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
    }

    if (!item->icon.isNull()) {
        // The painted device's ratio picks the cached pictures, so a menu on a denser screen gets
        // its own sharper set.
        const qreal ratio = painter->device()->devicePixelRatioF();
        const PictureSet& pictures = picturesOf(item->icon, item->palette.color(QPalette::Dark), ratio);
        // Centres the picture in the column and the row: a 28-pixel column with a 16-pixel picture
        // places it 6 pixels in.
        const QPoint at(rect.left() + (column - kMenuPictureSize.width()) / 2, rect.top() + (rect.height() - kMenuPictureSize.height()) / 2);
        if (!enabled) {
            painter->drawPixmap(at, pictures.disabled);
        } else if (selected) {
            painter->drawPixmap(at + QPoint(1, 1), pictures.shadow); // raised above its shadow
            // With the shadow one pixel down-right and the picture one pixel up-left, the two sit
            // two pixels apart.
            painter->drawPixmap(at - QPoint(1, 1), pictures.normal);
        } else {
            // Enabled entries show the washed picture until selected, when the full-colour one
            // appears.
            painter->drawPixmap(at, pictures.washed);
        }
    }

    // A check mark is drawn only for checked entries without a picture; an entry with a picture
    // shows no sign of being checked.
    if (item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked && item->icon.isNull()) {
        // A setting that is on: a framed box in the picture column, with a check mark in it.
        const QRect box(rect.left() + (column - kMenuPictureSize.width()) / 2 - 2, rect.top() + (rect.height() - kMenuPictureSize.height()) / 2 - 2,
                        kMenuPictureSize.width() + 3, kMenuPictureSize.height() + 3);
        // A selected checked entry lightens its box from the selection frame colour so it stands
        // out against the selection fill.
        painter->fillRect(box, selected ? colors.selectionFrame.lighter(160) : colors.selectionFill);
        painter->setPen(colors.selectionFrame);
        painter->drawRect(box);
        QPen mark(enabled ? colors.text : colors.disabledText, 2);
        mark.setCapStyle(Qt::SquareCap);
        painter->setPen(mark);
        painter->setRenderHint(QPainter::Antialiasing, true);
        const QPointF centre = QRectF(box).center();
        // Three points around the box centre: left, down to the bottom of the tick, then up to the
        // right.
        const QPointF points[] = {centre + QPointF(-4, 0), centre + QPointF(-1, 3), centre + QPointF(4, -3)};
        painter->drawPolyline(points, 3);
        // Antialiasing is switched off again so the text and later lines are drawn without it.
        painter->setRenderHint(QPainter::Antialiasing, false);
    }

    const QStringList parts = item->text.split('\t');
    painter->setPen(enabled ? colors.text : colors.disabledText);
    painter->setFont(item->font);
    // The text starts after the picture column and gap and stops one picture width short of the
    // right edge.
    const QRect textRect(rect.left() + column + kMenuTextGap, rect.top(), rect.width() - column - kMenuTextGap - kMenuPictureSize.width(),
                         rect.height());
    // TextShowMnemonic underlines the character after an ampersand instead of printing the
    // ampersand.
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, parts.front());
    if (parts.size() > 1)
        painter->drawText(textRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, parts.back());
    painter->restore();
}

} // namespace tovarel
