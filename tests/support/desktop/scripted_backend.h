// A desktop in memory. Tests work it through ScriptedDesktop.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/backend.h"

namespace kov::test {

namespace ui = pat::ui;

// Keeps the pixels that were painted, and the texts as strings instead of glyphs.
class ScriptedSurface final : public ui::Surface, private ui::Canvas {
 public:
  ScriptedSurface(std::vector<ScriptedSurface*>& openSurfaces, const ui::Surface* owner);
  ~ScriptedSurface() override;

  const ui::Frame& ShownFrame() const { return frame_; }
  const ui::Cursor& ShownCursor() const { return cursor_; }
  // The surface that this one stays above, or null.
  const ui::Surface* Owner() const { return owner_; }
  ui::Colour PixelAt(ui::Point point) const { return pixels_.at(IndexOf(point)); }
  // The texts that begin in an area and have not been painted over, in reading order.
  std::vector<std::wstring> TextsIn(const ui::Rect& area) const;

  void SetFrame(const ui::Frame& frame) override { frame_ = frame; }
  void SetCursor(const ui::Cursor& cursor) override { cursor_ = cursor; }
  ui::Canvas& BackBuffer(ui::Size size) override;
  void Present(const ui::Rect&) override {}

 private:
  struct DrawnText {
    ui::Point anchor;  // the middle of its left edge
    std::wstring text;
  };

  void Fill(const ui::Rect& area, ui::Colour colour) override;
  void DrawText(ui::Point topLeft, std::wstring_view text, ui::Colour colour, const ui::Rect& clip) override;
  void DrawPixels(const ui::Rect& area, std::span<const ui::Colour> pixels) override;
  size_t IndexOf(ui::Point point) const { return static_cast<size_t>(point.y) * size_.width + point.x; }

  std::vector<ScriptedSurface*>& openSurfaces_;
  const ui::Surface* owner_;
  ui::Frame frame_;
  ui::Cursor cursor_;
  ui::Size size_;
  std::vector<ui::Colour> pixels_;
  std::vector<DrawnText> texts_;
};

class ScriptedBackend final : public ui::Backend {
 public:
  static constexpr int kCharacterWidth = 6;
  static constexpr int kLineHeight = 13;

  // A step runs when a dialog would wait for the user. It returns false to wait for another thread and run again.
  using Step = std::function<bool()>;

  int dpi = ui::kStandardDpi;
  bool clipboardAvailable = true;
  std::optional<std::string> clipboard;
  int bells = 0;
  std::deque<ui::Event> events;
  std::deque<Step> steps;
  std::vector<ScriptedSurface*> surfaces;  // oldest first
  // Characters that are not kCharacterWidth wide.
  std::map<wchar_t, int64_t> characterWidths;

  int Dpi() const override { return dpi; }
  int LineHeight() const override { return kLineHeight; }
  int64_t TextWidth(std::wstring_view text) const override;
  std::unique_ptr<ui::Surface> OpenSurface(ui::Surface* owner) override;
  ui::Event NextEvent(ui::Wait wait) override;
  void Wake() override;
  void Bell() override { ++bells; }
  bool SetClipboardText(const std::string& utf8) override;
  std::optional<std::string> ClipboardText() override { return clipboardAvailable ? clipboard : std::nullopt; }

 private:
  ui::Event RunNextStep();
  bool WaitForWake();

  std::mutex mutex_;
  std::condition_variable wakeUp_;
  bool woken_ = false;
};

}  // namespace kov::test
