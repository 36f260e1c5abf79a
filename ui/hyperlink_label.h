// A text that works as a web link: link colours, an underline under the pointer (or always or
// never), a hand cursor, a tooltip with its target. A click announces the target (`activated`);
// the window that shows the label opens it and tells the label whether that worked.
#pragma once

#include "ui/link_rules.h"

#include <QLabel>
#include <QTimer>

namespace tovarel {

class HyperlinkLabel : public QLabel {
    Q_OBJECT

public:
    // An empty target takes the text; an empty text shows the target.
    explicit HyperlinkLabel(const QString& text, const QString& target = {}, QWidget* parent = nullptr);

    void setTarget(const QString& target);
    const QString& target() const { return target_; }
    void setUnderline(UnderlineMode mode);
    UnderlineMode underline() const { return mode_; }
    bool isHovering() const { return hovering_; }
    bool isVisited() const { return visited_; }
    QColor currentColor() const { return linkTextColor(hovering_, visited_); }
    bool isUnderlined() const { return font().underline(); }

    // Ends the hover and announces the target, as a click does.
    void activate();
    // Whether the target was opened: a visited link shows the visited colour.
    void setVisited(bool visited);

signals:
    void activated(const QString& target);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void checkPointer();
    void fitToText();
    void applyFont();

    QString target_;
    UnderlineMode mode_ = UnderlineMode::WhileHovering;
    bool hovering_ = false;
    bool visited_ = false;
    bool pointerInside_ = false;
    QTimer hoverTimer_;
};

} // namespace tovarel
