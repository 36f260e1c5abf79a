// What the program's small progress windows share.
#include "app/progress_window_base.h"

#include "ui/body_drag.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace tovarel {
namespace {

constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 26;

} // namespace

ProgressWindowBase::ProgressWindowBase(QWidget* owner, int width, int height)
    : QFrame(owner, Qt::Dialog | Qt::FramelessWindowHint), cancel_(new QPushButton(tr("Cancel"), this)) {
    // The frameless dialog has no caption or border of its own, so the one-pixel plain box draws
    // its edge.
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setFixedSize(width, height);
    cancel_->resize(kButtonWidth, kButtonHeight);
    // Clicking only sets the flag; the running work polls isCancelled and the window stays open.
    connect(cancel_, &QPushButton::clicked, this, [this] { cancelled_ = true; });
    enableBodyDrag(this);
}

void ProgressWindowBase::finish() {
    // The flag lets closeEvent tell this close from one the window system asks for.
    finishing_ = true;
    close();
}

void ProgressWindowBase::closeEvent(QCloseEvent* event) {
    if (finishing_) {
        QFrame::closeEvent(event);
        return;
    }
    // Ignoring the event keeps the window open; the request only marks the work as cancelled.
    cancelled_ = true;
    event->ignore();
}

// Centred with the fixed button width, e.g. a 300-pixel window puts the button at x 106.
void ProgressWindowBase::placeCancel(int y) { cancel_->move((width() - kButtonWidth) / 2, y); }

void ProgressWindowBase::showEvent(QShowEvent* event) {
    if (const QWidget* owner = parentWidget()) {
        const QRect area = owner->window()->frameGeometry();
        // Centres over the owner's top-level frame, measured at each show, so it follows wherever
        // the owner now is.
        move(area.center() - rect().center());
    }
    QFrame::showEvent(event);
}

// Escape and Enter do not close the window: only its owner does.
void ProgressWindowBase::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QFrame::keyPressEvent(event);
}

} // namespace tovarel
