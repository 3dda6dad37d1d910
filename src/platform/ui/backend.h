// All that the window layer needs of a desktop. The display plug-in implements it, and so do the tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/ui/input.h"
#include "platform/ui/line_layout.h"
#include "platform/ui/rect.h"
#include "platform/ui/resources.h"

namespace kov::pat::ui {

inline constexpr int kStandardDpi = 96;

// The screen's resolution and the measures of the one font in use.
class Metrics {
 public:
  virtual ~Metrics() = default;

  virtual int Dpi() const = 0;
  virtual int LineHeight() const = 0;
  // In 64 bits, since a text that a box may hold can be far wider than 2^31 pixels. The width of a text that needs no
  // laying out is the sum of those of its parts.
  virtual int64_t TextWidth(std::wstring_view text) const = 0;
  // Whether a text is drawn other than as its characters side by side from left to right: it holds right-to-left
  // characters, or characters whose shapes depend on their neighbours. A line that holds such a text is laid out whole.
  virtual bool NeedsLayout(std::wstring_view /*text*/) const { return false; }
  // How a line is drawn. By default its characters stand side by side.
  virtual LineLayout LayOut(std::wstring_view text) const {
    LineLayout layout;
    for (size_t position = 0; position < text.size(); ++position) {
      const int64_t right = layout.width + TextWidth(text.substr(position, 1));
      layout.extents.push_back({layout.width, right, false});
      layout.width = right;
    }
    return layout;
  }
  // Where a layout keeps the width in an int: a text wider than any window counts as this wide.
  int LayoutWidth(std::wstring_view text) const {
    constexpr int64_t kWidestLaidOut = int64_t{1} << 24;
    return static_cast<int>(std::min(TextWidth(text), kWidestLaidOut));
  }

  // A length given for the standard resolution, truncated. Coarser screens count as standard.
  int Scaled(int pixels) const { return pixels * std::max(Dpi(), kStandardDpi) / kStandardDpi; }

  // Four units across and eight down make one character cell, which is 6 x 13 pixels at the standard resolution.
  Size FromDialogUnits(Size units) const {
    return {(Scaled(units.width * 6) + 2) / 4, (Scaled(units.height * 13) + 4) / 8};
  }
  Rect FromDialogUnits(const Rect& units) const {
    const Size origin = FromDialogUnits(Size{units.left, units.top});
    return Rect::At({origin.width, origin.height}, FromDialogUnits(units.Extent()));
  }
};

// The back buffer of a top-level window. Areas are not empty and lie inside it.
class Canvas {
 public:
  virtual ~Canvas() = default;

  virtual void Fill(const Rect& area, Colour colour) = 0;
  virtual void DrawText(Point topLeft, std::wstring_view text, Colour colour, const Rect& clip) = 0;
  // `pixels` holds the area's rows without gaps.
  virtual void DrawPixels(const Rect& area, std::span<const Colour> pixels) = 0;
};

// How the desktop is to show a top-level window.
struct Frame {
  std::wstring title;
  Size size;
  Size minimumSize;
  bool resizable = false;
  bool closable = true;
  bool visible = false;

  friend bool operator==(const Frame&, const Frame&) = default;
};

// A top-level window. It must not outlive its backend.
class Surface {
 public:
  virtual ~Surface() = default;

  virtual void SetFrame(const Frame& frame) = 0;
  virtual void SetCursor(const Cursor& cursor) = 0;
  // The back buffer keeps its contents for as long as the size stays the same.
  virtual Canvas& BackBuffer(Size size) = 0;
  // Copies an area of the back buffer to the screen in one step.
  virtual void Present(const Rect& area) = 0;
};

enum class EventType {
  kNone,          // nothing happened, or Backend::Wake was called
  kTick,          // Wait::kOneTick ran out
  kDisconnected,  // the desktop is gone for good
  kExposed,
  kResized,
  kCloseRequested,
  kWindowGone,  // another program has destroyed the window
  kDeactivated,
  kMouseDown,
  kMouseUp,
  kMouseMove,
  kMouseWheel,
  kKeyDown,
};

struct Event {
  EventType type = EventType::kNone;
  Surface* surface = nullptr;
  MouseEvent mouse;
  KeyEvent key;
  Size size;  // these three for kResized
  SizeType sizeType = SizeType::kRestored;
  SizingEdge edge = SizingEdge::kUnknown;
};

enum class Wait {
  kNever,
  kOneTick,  // the pace at which a held mouse button repeats
  kForEver,
};

// One thread's connection to a desktop. Only Wake may be called from other threads.
class Backend : public Metrics {
 public:
  // The new window is hidden. It stays above `owner`, which may be null.
  virtual std::unique_ptr<Surface> OpenSurface(Surface* owner) = 0;
  virtual Event NextEvent(Wait wait) = 0;
  // Ends the current or else the next wait of NextEvent.
  virtual void Wake() = 0;
  // The desktop's sign that input was not taken whole.
  virtual void Bell() = 0;
  // The text stays available after the backend has gone.
  virtual bool SetClipboardText(const std::string& utf8) = 0;
  // What was copied last, by this or another application. Nothing when no text was copied or its owner does not
  // answer in good time.
  virtual std::optional<std::string> ClipboardText() = 0;
};

// The plug-in's one export. It returns a backend for the caller to delete, or null when there is no display or the
// version is not its own. Raise the version with every change to this file or to those that it includes.
using OpenBackendFunction = Backend*(int version);
inline constexpr char kOpenBackendSymbol[] = "KovUiOpenBackend";
inline constexpr int kBackendVersion = 4;

}  // namespace kov::pat::ui
