#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>

#include "platform/ui/window.h"

namespace kov::pat::ui {

// Edits its text on one line. Control+X or Shift+Delete cuts the selection, Control+C or Control+Insert copies it, and
// Control+V or Shift+Insert pastes the clipboard's text, up to its first line break, in its place.
class LineEdit : public Window {
 public:
  // After the text has changed, by the user or by Reset.
  std::function<void()> onChange;
  // The most code points that typing and pasting leave in the box. What would go beyond is dropped with the desktop's
  // bell, and so is a character whose marks would not all fit. Reset takes any text.
  size_t longestText = std::numeric_limits<size_t>::max();

  // Replaces the text and puts the caret at its end. The only way to set the text from outside.
  void Reset(std::wstring_view text);

 protected:
  void OnPaint(Painter& painter) override;
  bool OnMouseDown(const MouseEvent& event) override;
  bool OnMouseMove(const MouseEvent& event) override;
  bool OnMouseUp(const MouseEvent& event) override;
  bool OnKeyDown(const KeyEvent& event) override;
  std::optional<Cursor> CursorAt(Point) const override { return Cursor{CursorKind::kText}; }
  bool TakesFocus() const override { return true; }

 private:
  // A position in the text, and how far its caret lies from the start of the text, in pixels.
  struct Place {
    size_t position = 0;
    int64_t offset = 0;
  };

  using Window::SetText;

  Rect TextBox() const;
  int64_t WidthBetween(size_t first, size_t beyond) const;
  void MeasureAgainIfNeeded() const;
  void MeasureWhole() const;
  int64_t OffsetOf(size_t position) const;
  Place PlaceNear(int64_t offset) const;
  Place LastPlaceUpTo(int64_t offset, Place from) const;
  size_t PositionAt(Point point) const;
  int InTextBox(int64_t offset) const;
  // The caret stops between whole characters.
  bool IsStop(size_t position) const;
  size_t PreviousStop(size_t position) const;
  size_t NextStop(size_t position) const;
  void MoveCaret(size_t position, bool extendSelection);
  void ScrollToCaret();
  void SelectAll();
  void ReplaceSelection(std::wstring_view text);
  void EraseSelectionOrTo(size_t position);
  std::wstring SelectedText() const;
  void Cut();
  bool Copy() const;
  void Paste();
  bool Type(const KeyEvent& event);

  // The selection lies between the two. Their offsets, and the text's width, are kept, so that a key costs a
  // measurement of what it changes and of what is shown, where one of the whole text would take long in a long text.
  mutable Place caret_;
  mutable Place anchor_;
  mutable int64_t textWidth_ = 0;
  mutable const Metrics* measuredWith_ = nullptr;  // what the offsets kept hold for
  // A text that needs laying out is measured whole, from the layout that it is drawn by, after each change.
  mutable std::optional<LineLayout> layout_;
  int64_t scroll_ = 0;  // pixels of text hidden on the left
};

}  // namespace kov::pat::ui
