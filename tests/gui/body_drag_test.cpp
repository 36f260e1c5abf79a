// Dragging a frameless window by its body: the move starts only after a real drag.
#include "ui/body_drag.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

namespace tovarel {
namespace {

// Builds one mouse event at a window-local point, with its global position taken from the window,
// and delivers it straight to the window without going through the event loop.
void send(QWidget& window, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), window.mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(&window, &event);
}

TEST(BodyDragTest, MovesOnlyAfterTheDragDistanceWithTheButtonDown) {
    // The moves are written relative to the platform's drag distance, so the cases hold whatever
    // that distance is.
    const int far = QApplication::startDragDistance();
    const struct {
        const char* what;
        Qt::MouseButton button;
        std::vector<QPoint> moves; // pointer positions after the press at (50, 50)
        bool releaseHeld;          // whether the moves report the button still down
        int starts;
    } cases[] = {
        {"a tap without motion (a touchpad's click)", Qt::LeftButton, {}, true, 0},
        {"a tap that wobbles less than the drag distance", Qt::LeftButton, {{51, 50}, {50, 50 + far - 1}}, true, 0},
        {"a drag", Qt::LeftButton, {{50 + far, 50}}, true, 1},
        {"a long drag starts one move", Qt::LeftButton, {{50 + far, 50}, {80, 90}, {120, 40}}, true, 1},
        {"a diagonal drag counts both ways", Qt::LeftButton, {{50 + far / 2 + 1, 50 + far / 2 + 1}}, true, 1},
        {"motion after the button went up unseen", Qt::LeftButton, {{50 + far * 3, 50}}, false, 0},
        {"a right-button drag", Qt::RightButton, {{50 + far * 3, 50}}, true, 0},
    };
    // Each case gets a fresh window, so no drag state carries over from one case to the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        window.resize(200, 200);
        int starts = 0;
        // The comma expression counts the call and then returns true.
        enableBodyDrag(&window, [&](QWidget* moved) {
            EXPECT_EQ(moved, &window);
            return ++starts, true;
        });
        // False simulates a button that went up while the window saw no release, so the moves
        // report no button.
        const Qt::MouseButtons held = c.releaseHeld ? Qt::MouseButtons(c.button) : Qt::NoButton;
        send(window, QEvent::MouseButtonPress, {50, 50}, c.button, c.button);
        for (const QPoint& at : c.moves)
            send(window, QEvent::MouseMove, at, Qt::NoButton, held);
        // The release lands where the pointer last was, or back on the press point when there were
        // no moves.
        send(window, QEvent::MouseButtonRelease, c.moves.empty() ? QPoint(50, 50) : c.moves.back(), c.button, Qt::NoButton);
        // Motion after the release moves nothing either.
        send(window, QEvent::MouseMove, {150, 150}, Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(starts, c.starts);
    }
}

TEST(BodyDragTest, ATapLeavesTheWindowFreeThroughTheRealEventLoop) {
    QWidget window;
    window.resize(200, 200);
    int starts = 0;
    enableBodyDrag(&window, [&](QWidget*) { return ++starts, true; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(&window, Qt::LeftButton, {}, {60, 60});
    QTest::mouseMove(&window, {160, 160});
    // Lets queued events run before counting.
    QTest::qWait(10);
    EXPECT_EQ(starts, 0) << "the pointer is not glued to the window after a click";
}

} // namespace
} // namespace tovarel
