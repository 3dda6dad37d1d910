#pragma once

#include <optional>
#include <string>

namespace kov::pat::ui::x11 {

// X keeps no clipboard: whoever copied answers each paste. This starts a thread with a connection of its own that does
// so until something else is copied or the process ends. False when the clipboard could not be taken.
bool OfferClipboardText(const char* displayName, const std::string& utf8);

// Asks the clipboard's owner for its text, as UTF-8, on a connection of its own. Nothing when there is no owner, it has
// no text, the text is longer than 16 MiB, or the owner does not answer within a few seconds.
std::optional<std::string> ReadClipboardText(const char* displayName);

}  // namespace kov::pat::ui::x11
