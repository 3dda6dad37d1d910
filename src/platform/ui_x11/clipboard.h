#pragma once

#include <string>

namespace kov::pat::ui::x11 {

// X keeps no clipboard: whoever copied answers each paste. This starts a thread with a connection of its own that does
// so until something else is copied or the process ends. False when the clipboard could not be taken.
bool OfferClipboardText(const char* displayName, const std::string& utf8);

}  // namespace kov::pat::ui::x11
