#pragma once

#include <X11/Xlib.h>

#include <optional>

#include "platform/ui/input.h"

namespace kov::pat::ui::x11 {

Modifiers ModifiersOf(unsigned state);

// Nothing for keys that the controls do not use. An input method would need the process's locale, so there is none:
// characters come from the key's symbol, and dead keys do not compose.
std::optional<KeyEvent> TranslateKey(XKeyEvent event);

}  // namespace kov::pat::ui::x11
