// Frameless windows move when dragged by their body.
#include "ui/body_drag.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <optional>

namespace tovarel {
namespace {

bool startSystemMove(QWidget* window) { return window->windowHandle() && window->windowHandle()->startSystemMove(); }

class BodyDrag final : public QObject {
public:
    BodyDrag(QWidget* window, WindowMoveStarter startMove)
        : QObject(window), window_(window), startMove_(startMove ? std::move(startMove) : startSystemMove) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto* press = static_cast<QMouseEvent*>(event);
            if (press->button() == Qt::LeftButton)
                pressedAt_ = press->globalPosition().toPoint();
            break;
        }
        case QEvent::MouseMove: {
            const auto* move = static_cast<QMouseEvent*>(event);
            if (!pressedAt_ || !(move->buttons() & Qt::LeftButton)) {
                pressedAt_.reset(); // the button went up where we could not see it
                break;
            }
            if ((move->globalPosition().toPoint() - *pressedAt_).manhattanLength() >= QApplication::startDragDistance()) {
                pressedAt_.reset(); // the window system has the pointer until the button goes up
                startMove_(window_);
            }
            break;
        }
        case QEvent::MouseButtonRelease:
        case QEvent::Hide:
        case QEvent::WindowDeactivate: pressedAt_.reset(); break;
        default: break;
        }
        return false;
    }

private:
    QWidget* window_;
    WindowMoveStarter startMove_;
    std::optional<QPoint> pressedAt_; // where the left button went down on the body
};

} // namespace

void enableBodyDrag(QWidget* window, WindowMoveStarter startMove) {
    window->installEventFilter(new BodyDrag(window, std::move(startMove)));
}

} // namespace tovarel
