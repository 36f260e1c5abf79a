// A text that works as a web link: link colours, an underline under the pointer (or always or
// never), a hand cursor, a tooltip with its target; a click opens the target with the desktop's
// program for it and explains a failure.
#pragma once

#include "ui/link_rules.h"

#include <QLabel>
#include <QTimer>
#include <functional>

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

    // Opens the target as a click does.
    void open();
    // Where a failed open is explained; by default a warning box with a beep.
    void setErrorReporter(std::function<void(const QString&)> report);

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
    std::function<void(const QString&)> report_;
};

} // namespace tovarel
