// Frameless windows move when the user presses anywhere on their body (not on a control) and drags.
#pragma once

class QWidget;

namespace tovarel {

// From now on a left press on `window` itself starts moving it (the window system does the move,
// on X11 and Wayland alike).
void enableBodyDrag(QWidget* window);

} // namespace tovarel
