// Mouse presses on controls whose class has no mouse events of its own (paint boxes, images, panels).
// GUI thread only.
#pragma once

#include "platform/vcl/controls.h"
#include "platform/vcl/grids.h"

// Runs handler on every mouse press on the control, with the button, the shift state and the point in
// the control's own coordinates. A second call replaces the handler; an empty one detaches it. The
// press still reaches the control (a right click still opens its pop-up menu).
void SetMouseDownEvent(TControl& control, TMouseEvent handler);
bool HasMouseDownEvent(const TControl& control);
