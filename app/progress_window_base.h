// What the program's small progress windows share: a captionless box centred over its owner,
// dragged by its body, with a Cancel button that only raises a flag.
#pragma once

#include <QFrame>

class QPushButton;

namespace tovarel {

class ProgressWindowBase : public QFrame {
    Q_OBJECT

public:
    // `width` and `height` in pixels; the window belongs to `owner` (may be null).
    ProgressWindowBase(QWidget* owner, int width, int height);

    // Set by Cancel; the window stays open until its owner closes it.
    bool isCancelled() const { return cancelled_; }
    // Closes the window: only its owner does, when the work is over.
    void finish();
    QPushButton* cancelButton() const { return cancel_; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // A close request from the window system cancels the work instead: the window stays until
    // its owner closes it.
    void closeEvent(QCloseEvent* event) override;
    // Places the Cancel button at the bottom centre; subclasses lay out the rest above it.
    void placeCancel(int y);

private:
    QPushButton* cancel_;
    bool cancelled_ = false;
    bool finishing_ = false;
};

} // namespace tovarel
