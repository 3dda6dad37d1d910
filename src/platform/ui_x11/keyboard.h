#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/input.h"

namespace kov::pat::ui::x11 {

struct DeadKey;

Modifiers ModifiersOf(unsigned state);

// The display's input method, which composes dead keys and sequences and serves the languages that need one. A server
// of input methods may end, and the method and its contexts with it.
class InputMethod {
 public:
  // Null where there is none or the process's locale is not UTF-8, since the method then drops what its locale cannot
  // hold. The process's locale is the application's: the plug-in neither sets nor changes it.
  static std::unique_ptr<InputMethod> Open(Display* display);
  ~InputMethod();
  InputMethod(const InputMethod&) = delete;
  InputMethod& operator=(const InputMethod&) = delete;

  // Null once the method has ended.
  XIM Handle() const { return ended_ ? nullptr : method_; }

 private:
  explicit InputMethod(XIM method);
  static void End(XIM method, XPointer self, XPointer unused);

  XIM method_;
  bool ended_ = false;
};

// The keys of one window. Without an input method, a dead key combines with the character that follows it.
class KeyReader {
 public:
  // `method` may be null.
  KeyReader(const InputMethod* method, ::Window window);
  ~KeyReader();
  KeyReader(const KeyReader&) = delete;
  KeyReader& operator=(const KeyReader&) = delete;

  // Events that the input method takes for itself must go to it first, through XFilterEvent.
  long EventsForTheInputMethod() const;
  void SetFocus(bool focused);
  // What a key press means to the controls: nothing for keys that they do not use and for a dead key, and several
  // characters where an input method hands a text over at once.
  std::vector<KeyEvent> Translate(XKeyEvent event);

 private:
  std::vector<KeyEvent> TranslateWithoutMethod(XKeyEvent& event);
  // Null where there is no input method, or no longer.
  XIC Context() const;

  const InputMethod* method_;
  XIC context_ = nullptr;
  const DeadKey* pendingDeadKey_ = nullptr;  // pressed last, to combine with the next character
};

}  // namespace kov::pat::ui::x11
