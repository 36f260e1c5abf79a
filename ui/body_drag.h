// Frameless windows move when the user presses anywhere on their body (not on a control) and drags.
#pragma once

#include <functional>

class QWidget;

namespace tovarel {

// Hands a window to the window system to move it with the pointer; false when it cannot.
using WindowMoveStarter = std::function<bool(QWidget* window)>;

// From now on dragging `window` itself with the left button moves it: once the pointer has gone
// the platform's drag distance with the button down, `startMove` (by default the window system's
// own move, on X11 and Wayland alike) takes over. A tap, also one without any pointer motion as
// touchpads send, moves nothing.
void enableBodyDrag(QWidget* window, WindowMoveStarter startMove = {});

} // namespace tovarel
