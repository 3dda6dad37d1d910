/*
 * Turns X key events into the toolkit's key events: named keys, shortcuts and typed characters,
 * tried in that order. While an input method runs, the text comes from the reader's context with
 * it; otherwise the key symbols are looked up in tables and dead keys are combined here. An input
 * method can end at any moment, so a reader asks for its context anew on each call and goes over
 * to the tables once it is gone. Readers keep a plain pointer to their InputMethod, which must
 * outlive them.
 */
#include "platform/ui_x11/keyboard.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <hb.h>
#include <langinfo.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "host/api/utf8.h"
#include "platform/ui_x11/key_symbol_table.h"

namespace kov::pat::ui::x11 {

// A dead key's combining mark, and the character that it types alone, after a space or itself; none where Unicode
// has no spacing form of the mark.
struct DeadKey {
  KeySym symbol;
  char32_t mark;
  // Zero stands for none.
  char32_t alone;
};

namespace {

// Keypad keys count as their twins on the main keyboard. Shift with Tab commonly arrives as
// XK_ISO_Left_Tab, so it becomes kTab and Shift is read from the event's state.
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

// Each symbol may stand here once only: a dead key is known by the address of its entry.
constexpr DeadKey kDeadKeys[] = {
    {XK_dead_grave, 0x0300, 0x0060},
    {XK_dead_acute, 0x0301, 0x00B4},
    {XK_dead_circumflex, 0x0302, 0x005E},
    {XK_dead_tilde, 0x0303, 0x007E},
    {XK_dead_macron, 0x0304, 0x00AF},
    {XK_dead_breve, 0x0306, 0x02D8},
    {XK_dead_abovedot, 0x0307, 0x02D9},
    {XK_dead_diaeresis, 0x0308, 0x00A8},
    {XK_dead_abovering, 0x030A, 0x02DA},
    {XK_dead_doubleacute, 0x030B, 0x02DD},
    {XK_dead_caron, 0x030C, 0x02C7},
    {XK_dead_cedilla, 0x0327, 0x00B8},
    {XK_dead_ogonek, 0x0328, 0x02DB},
    {XK_dead_iota, 0x0345, 0x037A},
    {XK_dead_voiced_sound, 0x3099, 0x309B},
    {XK_dead_semivoiced_sound, 0x309A, 0x309C},
    {XK_dead_belowdot, 0x0323, 0},
    {XK_dead_hook, 0x0309, 0},
    {XK_dead_horn, 0x031B, 0},
    {XK_dead_abovecomma, 0x0313, 0},
    {XK_dead_abovereversedcomma, 0x0314, 0},
    {XK_dead_doublegrave, 0x030F, 0},
    {XK_dead_belowring, 0x0325, 0},
    {XK_dead_belowmacron, 0x0331, 0},
    {XK_dead_belowcircumflex, 0x032D, 0},
    {XK_dead_belowtilde, 0x0330, 0},
    {XK_dead_belowbreve, 0x032E, 0},
    {XK_dead_belowdiaeresis, 0x0324, 0},
    {XK_dead_invertedbreve, 0x0311, 0},
    {XK_dead_belowcomma, 0x0326, 0},
};

// Symbols from here on are a Unicode character plus this offset.
constexpr KeySym kUnicodeSymbols = 0x01000000;
// The offset plus 0x10FFFF, the last code point of Unicode.
constexpr KeySym kLastUnicodeSymbol = 0x0110FFFF;

// Only characters that can stand in a text: no controls, and no half of a surrogate pair, which in a file name would
// stand for a byte.
bool IsTypable(char32_t character) {
  constexpr char32_t kDelete = 0x7F;
  constexpr char32_t kLastOfC1 = 0x9F;
  return character >= U' ' && (character < kDelete || character > kLastOfC1) && IsUnicodeScalar(character);
}

std::optional<wchar_t> CharacterOf(KeySym symbol) {
  // The keypad's symbols from multiply to 9 lie in the order of ASCII: XK_KP_Multiply is 6 below
  // XK_KP_0, and `*` is 6 below `0`.
  if (symbol >= XK_KP_Multiply && symbol <= XK_KP_9) return static_cast<wchar_t>(symbol - XK_KP_0 + L'0');
  char32_t character = 0;
  if (symbol >= kUnicodeSymbols && symbol <= kLastUnicodeSymbol) {
    character = static_cast<char32_t>(symbol - kUnicodeSymbols);
  } else {
    // A binary search, so kSymbolCharacters must stay sorted by symbol.
    const auto* found =
        std::ranges::lower_bound(kSymbolCharacters, symbol, {}, &std::pair<unsigned long, char32_t>::first);
    if (found == std::end(kSymbolCharacters) || found->first != symbol) return std::nullopt;
    character = found->second;
  }
  return IsTypable(character) ? std::optional(static_cast<wchar_t>(character)) : std::nullopt;
}

// The result points into kDeadKeys, so pressing the same dead key again gives the same address,
// which TranslateWithoutMethod compares.
const DeadKey* DeadKeyOf(KeySym symbol) {
  const auto* found = std::ranges::find(kDeadKeys, symbol, &DeadKey::symbol);
  return found == std::end(kDeadKeys) ? nullptr : found;
}

// The character that a letter and a mark make together, by Unicode's canonical composition.
std::optional<wchar_t> Composed(wchar_t letter, char32_t mark) {
  // For example, `e` and 0x0301 make 0xE9, while `q` and 0x0301 make nothing.
  hb_codepoint_t composed = 0;
  if (hb_unicode_compose(hb_unicode_funcs_get_default(), letter, mark, &composed) == 0) return std::nullopt;
  return static_cast<wchar_t>(composed);
}

std::optional<Key> NamedKeyOf(KeySym symbol) {
  const auto* found = std::ranges::find(kNamedKeys, symbol, &std::pair<KeySym, Key>::first);
  return found == std::end(kNamedKeys) ? std::nullopt : std::optional(found->second);
}

// Shortcuts go by the plain key of the first layout, whatever Caps Lock and the current layout make of it.
std::vector<KeyEvent> ShortcutOf(XKeyEvent& event, Modifiers modifiers) {
  // Index 0 is the unshifted symbol of the first layout. A key that types nothing there gives no
  // event.
  const std::optional<wchar_t> character = CharacterOf(XLookupKeysym(&event, 0));
  return character ? std::vector{KeyEvent::Of(*character, modifiers)} : std::vector<KeyEvent>{};
}

}  // namespace

// Other modifiers, such as Alt and the locks, are left out.
Modifiers ModifiersOf(unsigned state) { return {(state & ControlMask) != 0, (state & ShiftMask) != 0}; }

std::unique_ptr<InputMethod> InputMethod::Open(Display* display) {
  // The text is read as UTF-8 throughout, so another character set means doing without an input
  // method. Both checks look at the current locale, which the program must have set before.
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0 || XSupportsLocale() == False) return nullptr;
  XIM method = XOpenIM(display, nullptr, nullptr, nullptr);
  return method == nullptr ? nullptr : std::unique_ptr<InputMethod>(new InputMethod(method));
}

InputMethod::InputMethod(XIM method) : method_(method) {
  // Xlib keeps this object's address for the callback, so the object must stay in place while the
  // method is open.
  XIMCallback ended{reinterpret_cast<XPointer>(this), &InputMethod::End};
  XSetIMValues(method_, XNDestroyCallback, &ended, nullptr);
}

InputMethod::~InputMethod() {
  // After the destroy callback Xlib has already let go of the method, and closing it again would
  // use freed memory.
  if (!ended_) XCloseIM(method_);
}

// Xlib calls this when the input method goes away, for instance because its server has stopped.
void InputMethod::End(XIM /*method*/, XPointer self, XPointer /*unused*/) {
  reinterpret_cast<InputMethod*>(self)->ended_ = true;
}

KeyReader::KeyReader(const InputMethod* method, ::Window window) : method_(method) {
  // This style leaves the display of unfinished text to the input method, so the window has
  // nothing to draw for it. If no context can be made, the reader works without the method.
  if (method == nullptr || method->Handle() == nullptr) return;
  context_ = XCreateIC(method->Handle(), XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, window,
                       XNFocusWindow, window, nullptr);
}

// The contexts of an input method that has ended have gone with it.
KeyReader::~KeyReader() {
  if (Context() != nullptr) XDestroyIC(context_);
}

// Every use of the context goes through here, because context_ itself dangles once the method has
// ended.
XIC KeyReader::Context() const { return method_ != nullptr && method_->Handle() != nullptr ? context_ : nullptr; }

// The window must select these events besides its own, or the input method misses some that it
// needs. Zero without a context.
long KeyReader::EventsForTheInputMethod() const {
  long events = 0;
  if (Context() != nullptr) XGetICValues(context_, XNFilterEvents, &events, nullptr);
  return events;
}

void KeyReader::SetFocus(bool focused) {
  if (Context() == nullptr) return;
  if (focused) {
    XSetICFocus(context_);
  } else {
    XUnsetICFocus(context_);
  }
}

// For key presses only, since Xutf8LookupString is undefined for releases. One press can give
// several events when the method commits a whole word, or none while it is still composing.
std::vector<KeyEvent> KeyReader::Translate(XKeyEvent event) {
  if (Context() == nullptr) return TranslateWithoutMethod(event);
  const Modifiers modifiers = ModifiersOf(event.state);
  std::string text(64, '\0');
  KeySym symbol = NoSymbol;
  Status status = XLookupNone;
  int length = Xutf8LookupString(context_, &event, text.data(), static_cast<int>(text.size()), &symbol, &status);
  // On overflow nothing has been stored and `length` is the size needed, so the same event is
  // looked up once more.
  if (status == XBufferOverflow) {
    text.resize(static_cast<size_t>(length));
    length = Xutf8LookupString(context_, &event, text.data(), static_cast<int>(text.size()), &symbol, &status);
  }
  // With any other status `symbol` says nothing about the key.
  const bool hasSymbol = status == XLookupKeySym || status == XLookupBoth;
  // Named keys come before the Control check, so that Control with Left stays kLeft with its
  // modifier.
  if (const std::optional<Key> named = hasSymbol ? NamedKeyOf(symbol) : std::nullopt) {
    return {KeyEvent::Of(*named, modifiers)};
  }
  // With Control held the text would be a control character, such as 0x03 for C, which IsTypable
  // turns away, so the plain key is asked instead.
  if (modifiers.control) return ShortcutOf(event, modifiers);
  std::vector<KeyEvent> typed;
  if (status == XLookupChars || status == XLookupBoth) {
    text.resize(static_cast<size_t>(std::max(length, 0)));
    for (size_t at = 0; at < text.size();) {
      const std::optional<char32_t> character = DecodeUtf8Character(text, at);
      // Malformed text ends the loop; the characters before it are kept.
      if (!character) break;
      if (IsTypable(*character)) typed.push_back(KeyEvent::Of(static_cast<wchar_t>(*character), modifiers));
    }
  }
  return typed;
}

// Dead keys span calls: the first press is remembered in pendingDeadKey_ and gives no event, and
// the next character takes it up.
std::vector<KeyEvent> KeyReader::TranslateWithoutMethod(XKeyEvent& event) {
  const Modifiers modifiers = ModifiersOf(event.state);
  KeySym symbol = NoSymbol;
  XLookupString(&event, nullptr, 0, &symbol, nullptr);
  if (const std::optional<Key> named = NamedKeyOf(symbol)) {
    // A named key cancels a waiting dead key: acute, Left, `e` types a plain `e`.
    pendingDeadKey_ = nullptr;
    return {KeyEvent::Of(*named, modifiers)};
  }
  if (modifiers.control) return ShortcutOf(event, modifiers);
  const DeadKey* dead = DeadKeyOf(symbol);
  // The waiting dead key is used up here unless a branch below puts it back.
  const DeadKey* pending = std::exchange(pendingDeadKey_, nullptr);
  if (dead != nullptr) {
    // A different dead key replaces the one that waited, whose mark is lost.
    if (dead != pending) {
      pendingDeadKey_ = dead;
      return {};
    }
    // The same dead key twice types its mark alone.
    return dead->alone != 0 ? std::vector{KeyEvent::Of(static_cast<wchar_t>(dead->alone), modifiers)}
                            : std::vector<KeyEvent>{};
  }
  std::optional<wchar_t> character = CharacterOf(symbol);
  if (!character) {
    pendingDeadKey_ = pending;  // a modifier such as Shift keeps the dead key waiting
    return {};
  }
  // After a dead acute, `e` gives 0xE9 and a space gives 0xB4. Where the two do not combine, as
  // with `q`, the character is typed plain and the mark is dropped.
  if (pending != nullptr) {
    if (*character == L' ' && pending->alone != 0) {
      character = static_cast<wchar_t>(pending->alone);
    } else if (const std::optional<wchar_t> composed = Composed(*character, pending->mark)) {
      character = composed;
    }
  }
  return {KeyEvent::Of(*character, modifiers)};
}

}  // namespace kov::pat::ui::x11
