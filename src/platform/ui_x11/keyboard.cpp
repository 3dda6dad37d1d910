#include "platform/ui_x11/keyboard.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <utility>

#include "host/api/utf8.h"

namespace kov::pat::ui::x11 {
namespace {

constexpr std::pair<KeySym, Key> kNamedKeys[] = {
    {XK_Return, Key::kEnter},
    {XK_KP_Enter, Key::kEnter},
    {XK_Tab, Key::kTab},
    {XK_ISO_Left_Tab, Key::kTab},
    {XK_Escape, Key::kEscape},
    {XK_BackSpace, Key::kBackspace},
    {XK_Delete, Key::kDelete},
    {XK_KP_Delete, Key::kDelete},
    {XK_Insert, Key::kInsert},
    {XK_KP_Insert, Key::kInsert},
    {XK_Left, Key::kLeft},
    {XK_KP_Left, Key::kLeft},
    {XK_Right, Key::kRight},
    {XK_KP_Right, Key::kRight},
    {XK_Up, Key::kUp},
    {XK_KP_Up, Key::kUp},
    {XK_Down, Key::kDown},
    {XK_KP_Down, Key::kDown},
    {XK_Home, Key::kHome},
    {XK_KP_Home, Key::kHome},
    {XK_End, Key::kEnd},
    {XK_KP_End, Key::kEnd},
    {XK_Page_Up, Key::kPageUp},
    {XK_KP_Page_Up, Key::kPageUp},
    {XK_Page_Down, Key::kPageDown},
    {XK_KP_Page_Down, Key::kPageDown},
};

// Symbols from here on are a Unicode character plus this offset.
constexpr KeySym kUnicodeSymbols = 0x01000000;
constexpr KeySym kLastUnicodeSymbol = 0x0110FFFF;

std::optional<wchar_t> CharacterOf(KeySym symbol) {
  if (symbol >= XK_space && symbol <= XK_ydiaeresis) return static_cast<wchar_t>(symbol);
  if (symbol >= XK_KP_Multiply && symbol <= XK_KP_9) return static_cast<wchar_t>(symbol - XK_KP_0 + L'0');
  // Half of a surrogate pair is no character. In a file name it would stand for a byte.
  if (symbol >= kUnicodeSymbols + XK_space && symbol <= kLastUnicodeSymbol &&
      IsUnicodeScalar(static_cast<char32_t>(symbol - kUnicodeSymbols))) {
    return static_cast<wchar_t>(symbol - kUnicodeSymbols);
  }
  return std::nullopt;
}

}  // namespace

Modifiers ModifiersOf(unsigned state) { return {(state & ControlMask) != 0, (state & ShiftMask) != 0}; }

std::optional<KeyEvent> TranslateKey(XKeyEvent event) {
  const Modifiers modifiers = ModifiersOf(event.state);
  KeySym symbol = NoSymbol;
  XLookupString(&event, nullptr, 0, &symbol, nullptr);
  for (const auto& [named, key] : kNamedKeys) {
    if (named == symbol) return KeyEvent::Of(key, modifiers);
  }
  // Shortcuts go by the plain key of the first layout, whatever Caps Lock and the current layout make of it.
  const std::optional<wchar_t> character = CharacterOf(modifiers.control ? XLookupKeysym(&event, 0) : symbol);
  return character ? std::optional(KeyEvent::Of(*character, modifiers)) : std::nullopt;
}

}  // namespace kov::pat::ui::x11
