// The rubber-band selection of the image tab, and the window that shows the image with the selection on top.
#pragma once

#include <cstdint>
#include <functional>

#include "kov/kov.h"
#include "platform/ui/controls/image_surface.h"

namespace kov::pat {

class CImageWindow;

// In window pixels, which are image pixels times the zoom.
struct SelectionRect {
  double right = 0;
  double left = 0;
  double top = 0;
  double bottom = 0;

  SelectionRect() = default;
  SelectionRect(double leftEdge, double topEdge, double rightEdge, double bottomEdge)
      : right(rightEdge), left(leftEdge), top(topEdge), bottom(bottomEdge) {}
  static SelectionRect FromRect(const ui::Rect& rect) {
    return {1.0 * rect.left, 1.0 * rect.top, 1.0 * rect.right, 1.0 * rect.bottom};
  }
  void Scale(double factor);
};

// left -= dl, top -= dt, right += dr, bottom += db.
void InflateRectBy(ui::Rect& rect, int dl, int dt, int dr, int db);

// Follows a drag with the left button, decides whether it was a selection or a click, and repaints what changed.
class ImageDrawing {
 public:
  // Seconds; only differences are used. The host's timer unless a test says otherwise.
  using Clock = std::function<double()>;

  ImageDrawing();

  // Idle, without a selection; keeps the window, the image size and the start time.
  void Reset();

  void DragBegin(ui::Point point, double zoom, double offsetX, double offsetY, int64_t imageWidth, int64_t imageHeight);
  void DragMove(ui::Point point);
  // A drag that was quick and covers less than 100 image pixels was a click, and leaves no selection.
  void DragEnd(ui::Point point);

  void Draw(ui::Painter& painter, double zoom);
  void InvalidateSelection();

  // The first and last image column and row covered, all included.
  void GetSelectionInImage(ui::Rect& out, double zoom) const;
  // The whole image pixels that a selection touches, in window pixels, right and bottom excluded. Empty when idle.
  void ToWindowRect(ui::Rect& out, const SelectionRect& selection) const;
  void ClampSelection(SelectionRect& selection) const;
  void ClampRect(ui::Rect& rect) const;
  // A rectangle of image pixels, all included, that must lie in the image; scaled by the zoom when `scale` is set.
  bool SelectImageRect(const ui::Rect& rect, bool scale, double zoom, int64_t imageWidth, int64_t imageHeight);

  bool IsDragging() const { return dragging_; }
  bool HasSelection() const { return hasSelection_; }
  void SetHasSelection(bool flag) { hasSelection_ = flag; }
  void GetSelection(SelectionRect& out) const { out = selection_; }
  bool SetSelection(const SelectionRect& selection) {
    selection_ = selection;
    return true;
  }
  ui::Point GetLastPoint() const { return lastPoint_; }

  void SetWindow(CImageWindow* window) { window_ = window; }
  void SetClock(Clock clock) { clock_ = std::move(clock); }

 private:
  template <typename Edges>
  void Clamp(Edges& edges) const;
  void InvalidateWindow(const ui::Rect& area) const;

  CImageWindow* window_ = nullptr;
  double zoom_ = 0;
  double offsetX_ = 0;
  double offsetY_ = 0;
  int64_t imageWidth_ = 0;
  int64_t imageHeight_ = 0;
  SelectionRect selection_;
  SelectionRect previousSelection_;
  ui::Point anchor_;
  ui::Point lastPoint_;
  bool dragging_ = false;
  bool hasSelection_ = false;
  double startTime_ = 0;
  Clock clock_;
};

// Shows what a host display paints, and the drawing's selection on top. It takes no input.
class CImageWindow : public ui::ImageSurface {
 public:
  void Show(KovId display);
  // Both must outlive the window.
  void SetDrawing(ImageDrawing* drawing, const double* zoom) {
    drawing_ = drawing;
    zoom_ = zoom;
  }

 protected:
  void OnPaintOverChildren(ui::Painter& painter) override { DrawItem(painter); }

 private:
  void DrawItem(ui::Painter& painter);

  ImageDrawing* drawing_ = nullptr;
  const double* zoom_ = nullptr;
};

// A new buffer of the source's size, bands and type, and of its use unless one is given, cleared to a value.
void AllocateLikeBuffer(KovId source, KovId& out, double clearValue, int64_t use = 0);

}  // namespace kov::pat
