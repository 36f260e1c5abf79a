// Frameless windows move when dragged by their body.
#include "ui/body_drag.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace tovarel {
namespace {

class BodyDrag final : public QObject {
public:
    explicit BodyDrag(QWidget* window) : QObject(window), window_(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && window_->windowHandle())
            window_->windowHandle()->startSystemMove();
        return false;
    }

private:
    QWidget* window_;
};

} // namespace

void enableBodyDrag(QWidget* window) { window->installEventFilter(new BodyDrag(window)); }

} // namespace tovarel
