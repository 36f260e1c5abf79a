// Popup menus with the picture of each entry's command beside its text, in a flat look: a light
// column of pictures, a pale selection with a frame, washed pictures that stand out raised under
// the pointer, right-aligned shortcuts.
#pragma once

#include <QMenu>
#include <QProxyStyle>

namespace tovarel {

class IconMenu : public QMenu {
    Q_OBJECT

public:
    explicit IconMenu(QWidget* parent = nullptr);

    // The picture of a command, shared by every menu (the same picture wherever the command
    // stands); a null image removes it.
    static void setCommandPicture(int command, const QImage& picture);
    static QIcon commandIcon(int command);

    // Appends an entry: `text` with "&" before its access key and "\t" before its shortcut. An
    // entry whose command has no picture keeps the empty picture column. The action's data is
    // the command.
    QAction* addEntry(const QString& text, int command);

protected:
    // A typed character runs the first entry whose access key it is, at once.
    void keyPressEvent(QKeyEvent* event) override;
};

// The flat look of IconMenu, as a style for the menu alone.
class FlatMenuStyle final : public QProxyStyle {
public:
    FlatMenuStyle();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size, const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
};

} // namespace tovarel
