#pragma once

#include <X11/Xlib.h>

#include "platform/ui/resources.h"

namespace kov::pat::ui::x11 {

// The caller frees the result with XFreeCursor.
::Cursor CreateCursor(Display* display, const ui::Cursor& cursor);

}  // namespace kov::pat::ui::x11
