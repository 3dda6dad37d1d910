#pragma once

#include <X11/Xft/Xft.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ui/line_layout.h"
#include "platform/ui/rect.h"
#include "platform/ui_x11/connection.h"

namespace kov::pat::ui::x11 {

// A glyph of a laid-out line: its x from the line's left end and its y from the baseline, down, in 26.6 fixed point.
struct PlacedGlyph {
  XftFont* font;
  FT_UInt index;
  int64_t x;
  int64_t y;
};

struct ShapedLine {
  std::vector<PlacedGlyph> glyphs;
  LineLayout layout;
};

// The desktop's sans-serif font, and for each character that it lacks the first of the installed fonts, in the order
// that the system prefers them to it, that holds the character. It must not outlive its connection.
class TextFont {
 public:
  // Null when the system has no font.
  static std::unique_ptr<TextFont> Open(const Connection& connection, int pixelSize);
  ~TextFont();
  TextFont(const TextFont&) = delete;
  TextFont& operator=(const TextFont&) = delete;

  int LineHeight() const { return fonts_.front()->ascent + fonts_.front()->descent; }
  // Whether the text holds a right-to-left character, or one whose shape or place depends on its neighbours: a mark,
  // a joiner, a conjoining jamo, a part of a flag or a skin tone. Such a text is laid out whole.
  static bool NeedsLayout(std::wstring_view text);
  // The width of the text as laid out, or else the sum of the advances of the characters, each in the font that draws
  // it.
  int64_t Width(std::wstring_view text) const;
  LineLayout LayOut(std::wstring_view text) const;
  // Draws only what lies inside the clip rectangle, however long the text.
  void Draw(XftDraw* target, Point topLeft, std::wstring_view text, const XftColor& colour, const Rect& clip) const;

 private:
  TextFont(const Connection& connection, XftFont* font, FcPattern* wanted, FcFontSet* others);
  // Orders the text by the bidirectional algorithm, its paragraph's direction set by its first strong character, and
  // shapes each run of one font, script and direction. The caller holds the lock.
  // The line last shaped is kept: a box measures a line and then draws it, often more than once.
  const ShapedLine& Shape(std::wstring_view text) const;
  ShapedLine ShapeAnew(std::wstring_view text) const;
  // The font of a character that follows one drawn by `before`: a mark or joiner stays with the font of its letter.
  XftFont* FontAfter(XftFont* before, wchar_t character) const;
  void DrawShaped(XftDraw* target, Point topLeft, std::wstring_view text, const XftColor& colour,
                  const Rect& clip) const;
  // Calls `step(run, font, width)` for each run of characters that one font draws, from the start, while it returns
  // true. The caller holds the lock.
  template <typename Step>
  void ForEachRun(std::wstring_view text, const Step& step) const;
  // The font that draws a character: the first that holds it, or the main one, which shows it as missing.
  XftFont* FontFor(wchar_t character) const;
  XftFont* FindFontFor(wchar_t character) const;
  XftFont* OpenOther(int index) const;

  const Connection& connection_;
  // The main font first, then those opened for characters that it lacks.
  mutable std::vector<XftFont*> fonts_;
  FcPattern* wanted_;
  FcFontSet* others_;  // in the system's order of preference; may be null
  mutable std::unordered_map<int, XftFont*> openedOthers_;
  // The fonts found so far: in a table for the characters of the basic plane, which long texts are mostly made of.
  static constexpr uint32_t kBasicCharacters = 0x10000;
  mutable std::vector<XftFont*> basicFonts_ = std::vector<XftFont*>(kBasicCharacters);
  mutable std::unordered_map<wchar_t, XftFont*> fontOfCharacter_;
  mutable std::wstring shapedText_;
  mutable ShapedLine shaped_;
};

}  // namespace kov::pat::ui::x11
