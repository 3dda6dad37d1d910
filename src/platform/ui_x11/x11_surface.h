#pragma once

#include <deque>
#include <map>
#include <optional>

#include "platform/ui/backend.h"
#include "platform/ui_x11/back_buffer.h"
#include "platform/ui_x11/connection.h"
#include "platform/ui_x11/keyboard.h"

namespace kov::pat::ui::x11 {

class X11Surface;
using SurfaceTable = std::map<::Window, X11Surface*>;

// A top-level X window. It is in the table for as long as it lives.
class X11Surface final : public Surface {
 public:
  // `inputMethod` may be null.
  X11Surface(const Connection& connection, const TextFont& font, SurfaceTable& table, const X11Surface* owner,
             const InputMethod* inputMethod);
  ~X11Surface() override;
  X11Surface(const X11Surface&) = delete;
  X11Surface& operator=(const X11Surface&) = delete;

  void SetFrame(const Frame& frame) override;
  void SetCursor(const ui::Cursor& cursor) override;
  Canvas& BackBuffer(Size size) override;
  void Present(const Rect& area) override;

  // What an X event for this window means to the window layer; often nothing. A key press may type several
  // characters, and the first is returned; the others are appended to `typedAhead`.
  Event Translate(const XEvent& event, std::deque<Event>& typedAhead);

 private:
  void Introduce(const X11Surface* owner);
  void SetTitle(const std::wstring& title);
  void SetSizeHints(const Frame& frame);
  void SetFrameFunctions(const Frame& frame);
  Point CentredOrigin(Size size) const;
  Event TranslateButton(const XButtonEvent& event);
  Event TranslateConfigure(const XConfigureEvent& event);
  bool CompletesDoubleClick(const XButtonEvent& press);

  const Connection& connection_;
  Display* display_;
  const TextFont& font_;
  SurfaceTable& table_;
  ::Window window_;
  ::Window centreOn_;
  Frame frame_;
  Size actualSize_;
  std::optional<PixmapCanvas> backBuffer_;
  std::optional<XButtonEvent> lastPress_;
  std::optional<KeyReader> keys_;
};

}  // namespace kov::pat::ui::x11
