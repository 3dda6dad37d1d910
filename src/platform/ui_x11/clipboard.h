#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/ui_x11/connection.h"

namespace kov::pat::ui::x11 {

// X keeps no clipboard: whoever copied answers each paste. This starts a thread with a connection of its own that does
// so until something else is copied or the process ends. False when the clipboard could not be taken.
bool OfferClipboardText(const char* displayName, const std::string& utf8);

// The connection of the dialogs that wait for a paste, and which of its events mean that the user has stopped waiting.
// Those stay queued for the dialogs; `endsTheWait` must not call Xlib.
struct PasteWatch {
  const Connection& dialogs;
  std::function<bool(const XEvent&)> endsTheWait;
};

// Asks the clipboard's owner for its text, on a connection of its own, as UTF-8 or else as Latin-1, and returns it as
// UTF-8. Nothing when there is no owner or it has no text, when the text is longer than 16 MiB, when the owner does not
// answer within a few seconds or a paste takes ten seconds in all, or as soon as the dialogs' connection is lost or has
// an event that ends the wait. A transfer that stops halfway is taken to its end in the background, for a while.
std::optional<std::string> ReadClipboardText(const PasteWatch& watch);

}  // namespace kov::pat::ui::x11
