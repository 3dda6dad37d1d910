// The kinds of resource that are compiled into the module: pictures, layouts, menus and keyboard shortcuts.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/ui/input.h"
#include "platform/ui/rect.h"

namespace kov::pat::ui {

using Colour = uint32_t;  // 0xRRGGBB

inline constexpr Colour kBlack = 0x000000;
inline constexpr Colour kWhite = 0xFFFFFF;

// A small picture drawn in text, one string per row and all of one length:
// '#' black, 'o' white, '+' grey, 'b' pale blue, 'y' amber, '.' transparent.
struct Icon {
  std::span<const std::string_view> rows;

  constexpr Size Extent() const {
    return {rows.empty() ? 0 : static_cast<int>(rows.front().size()), static_cast<int>(rows.size())};
  }

  // Nothing where the picture is transparent.
  constexpr std::optional<Colour> PixelAt(int x, int y) const {
    constexpr std::string_view kLetters = "#o+by";
    constexpr Colour kPalette[] = {kBlack, kWhite, 0x808080, 0xCFE6FA, 0xF2C55C};
    const size_t index = kLetters.find(rows[y][x]);
    return index == std::string_view::npos ? std::nullopt : std::optional(kPalette[index]);
  }
};

enum class CursorKind { kArrow, kText, kResizeWidth, kResizeHeight, kResizeCorner, kPicture };

struct Cursor {
  CursorKind kind = CursorKind::kArrow;
  const Icon* picture = nullptr;  // for CursorKind::kPicture; shown in black and white
  Point hotSpot;

  friend constexpr bool operator==(const Cursor&, const Cursor&) = default;
};

// Layouts are measured in dialog units, which follow the screen's resolution: see Metrics::FromDialogUnits.
struct DialogTemplate {
  std::wstring_view caption;
  Size size;
  bool resizable = false;
};

struct ControlTemplate {
  int id = 0;
  std::wstring_view text;
  Rect bounds;
};

struct MenuItem {
  std::wstring_view text;
  int command = 0;

  constexpr bool IsSeparator() const { return text.empty(); }
};

inline constexpr MenuItem kMenuSeparator{};

struct Accelerator {
  KeyEvent keys;
  int command = 0;
};

// The command that a table gives to a key press, if any.
constexpr std::optional<int> TranslateAccelerator(std::span<const Accelerator> table, const KeyEvent& keys) {
  for (const Accelerator& entry : table) {
    if (entry.keys == keys) return entry.command;
  }
  return std::nullopt;
}

}  // namespace kov::pat::ui
