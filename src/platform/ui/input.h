// What a person does with the mouse, the keyboard and a window's frame.
#pragma once

#include "platform/ui/rect.h"

namespace kov::pat::ui {

struct Modifiers {
  bool control = false;
  bool shift = false;

  friend constexpr bool operator==(Modifiers, Modifiers) = default;
};

inline constexpr Modifiers kControl{.control = true};
inline constexpr Modifiers kShift{.shift = true};

enum class MouseButton { kNone, kLeft, kRight };

struct MouseEvent {
  Point position;  // in the coordinates of the window that receives the event
  MouseButton button = MouseButton::kNone;
  Modifiers modifiers;
  bool doubleClick = false;
  int wheelSteps = 0;  // positive towards the end of the content
};

enum class Key {
  kCharacter,
  kEnter,
  kEscape,
  kTab,
  kBackspace,
  kDelete,
  kInsert,
  kLeft,
  kRight,
  kUp,
  kDown,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
};

struct KeyEvent {
  Key key = Key::kCharacter;
  wchar_t character = 0;  // for Key::kCharacter, a Unicode character; letters pressed with Control come in lower case
  Modifiers modifiers;

  static constexpr KeyEvent Of(Key key, Modifiers modifiers = {}) { return {key, 0, modifiers}; }
  static constexpr KeyEvent Of(wchar_t character, Modifiers modifiers = {}) {
    return {Key::kCharacter, character, modifiers};
  }

  friend constexpr bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

enum class SizeType { kRestored, kMinimized, kMaximized };

// The part of the frame that is being dragged. Not every desktop tells.
enum class SizingEdge { kUnknown, kLeft, kRight, kTop, kTopLeft, kTopRight, kBottom, kBottomLeft, kBottomRight };

// Whether dragging this edge can change a window's width, and its height.
constexpr bool ChangesWidth(SizingEdge edge) { return edge != SizingEdge::kTop && edge != SizingEdge::kBottom; }
constexpr bool ChangesHeight(SizingEdge edge) { return edge != SizingEdge::kLeft && edge != SizingEdge::kRight; }

}  // namespace kov::pat::ui
