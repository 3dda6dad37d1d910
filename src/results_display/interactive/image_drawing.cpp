/*
 * Turns a mouse drag into a selection kept in window pixels, and divides by the zoom to tell which
 * image pixels it covers. DragBegin stores the zoom, offsets and image size that DragMove and
 * DragEnd need for clamping and repainting; DragEnd tells a click from a selection and then zeroes
 * them. Draw stores the zoom it is given, and the image window calls it while painting if there is
 * a selection.
 */
#include "results_display/interactive/image_drawing.h"

#include <algorithm>
#include <cmath>

#include "host/host_api.h"
#include "results_display/interactive/interactive_session.h"

namespace kov::pat {
namespace {

constexpr double kClickSeconds = 0.5;
constexpr double kClickArea = 100;
constexpr ui::Colour kSelectionColour = 0xFF0000;

int Trunc(double value) { return static_cast<int>(std::trunc(value)); }

}  // namespace

void SelectionRect::Scale(double factor) {
  right *= factor;
  left *= factor;
  top *= factor;
  bottom *= factor;
}

void InflateRectBy(ui::Rect& rect, int dl, int dt, int dr, int db) {
  rect.left -= dl;
  rect.top -= dt;
  rect.right += dr;
  rect.bottom += db;
}

ImageDrawing::ImageDrawing() : clock_([] { return HostDefaultInquire(TimerItem::kSeconds); }) {}

void ImageDrawing::Reset() {
  zoom_ = offsetX_ = offsetY_ = 0;
  selection_ = previousSelection_ = {};
  anchor_ = lastPoint_ = {};
  dragging_ = hasSelection_ = false;
}

void ImageDrawing::DragBegin(ui::Point point, double zoom, double offsetX, double offsetY, int64_t imageWidth,
                             int64_t imageHeight) {
  zoom_ = zoom;
  offsetX_ = offsetX;
  offsetY_ = offsetY;
  imageWidth_ = imageWidth;
  imageHeight_ = imageHeight;
  if (window_ != nullptr) window_->Invalidate();
  selection_ = previousSelection_ = SelectionRect(point.x, point.y, point.x, point.y);
  anchor_ = lastPoint_ = point;
  dragging_ = hasSelection_ = true;
  startTime_ = clock_();
}

void ImageDrawing::DragMove(ui::Point point) {
  if (!dragging_) {
    lastPoint_ = point;
    return;
  }
  // The old rectangle is kept so that InvalidateSelection can repaint where the outline was as
  // well as where it is now.
  previousSelection_ = selection_;
  // On a tie the point goes to the right and bottom edges.
  selection_.left = point.x < anchor_.x ? point.x : anchor_.x;
  selection_.right = point.x < anchor_.x ? anchor_.x : point.x;
  selection_.top = point.y < anchor_.y ? point.y : anchor_.y;
  selection_.bottom = point.y < anchor_.y ? anchor_.y : point.y;
  ClampSelection(selection_);
  InvalidateSelection();
  // Clamping turns a rectangle that lies wholly outside the image inside out. At zoom 1, a drag
  // from x -20 to -10 gets left 0 and right -10, so there is no selection for now.
  hasSelection_ = Trunc(selection_.bottom / zoom_) >= Trunc(selection_.top / zoom_) &&
                  Trunc(selection_.right / zoom_) >= Trunc(selection_.left / zoom_);
  lastPoint_ = point;
}

void ImageDrawing::DragEnd(ui::Point point) {
  if (!dragging_) return;
  previousSelection_ = selection_;
  (point.x >= anchor_.x ? selection_.right : selection_.left) = point.x;
  (point.y >= anchor_.y ? selection_.bottom : selection_.top) = point.y;
  dragging_ = false;
  ClampSelection(selection_);
  InvalidateSelection();

  ui::Rect inImage;
  GetSelectionInImage(inImage, zoom_);
  if (inImage.bottom < inImage.top || inImage.right < inImage.left) {
    hasSelection_ = false;
  } else {
    // Both conditions must hold for a click. Columns 10 to 19 and rows 10 to 19 give 9 * 9 = 81,
    // which is a click when released within half a second and a selection when held longer.
    const bool quick = clock_() - startTime_ < kClickSeconds;
    const double area = 1.0 * (inImage.right - inImage.left) * (inImage.bottom - inImage.top);
    hasSelection_ = !(quick && area < kClickArea);
  }
  // Only now, because ClampSelection, InvalidateSelection and GetSelectionInImage above still need
  // these values.
  zoom_ = offsetX_ = offsetY_ = 0;
  imageWidth_ = imageHeight_ = 0;
}

void ImageDrawing::InvalidateSelection() {
  ui::Rect before;
  ui::Rect after;
  ToWindowRect(before, previousSelection_);
  ToWindowRect(after, selection_);
  // The offsets are in image pixels, so they are multiplied by the zoom. At zoom 2 an offset of
  // 10.25 shifts by floor(-20.5) = -21; the extra pixel at the right and bottom makes up for the
  // fraction lost.
  const ui::Point shift{static_cast<int>(std::floor(-(zoom_ * offsetX_))),
                        static_cast<int>(std::floor(-(zoom_ * offsetY_)))};
  before = before.Moved(shift);
  after = after.Moved(shift);
  InflateRectBy(before, 0, 0, 1, 1);
  InflateRectBy(after, 0, 0, 1, 1);
  InvalidateWindow(before.Union(after));
}

void ImageDrawing::InvalidateWindow(const ui::Rect& area) const {
  if (window_ != nullptr) window_->Invalidate(area);
}

void ImageDrawing::Draw(ui::Painter& painter, double zoom) {
  zoom_ = zoom;
  ui::Rect inImage;
  GetSelectionInImage(inImage, zoom);
  // The last column and row are included, hence the + 1. At zoom 4, columns 2 to 5 are outlined
  // from 8 to 24.
  painter.DottedOutline({Trunc(inImage.left * zoom), Trunc(inImage.top * zoom), Trunc((inImage.right + 1) * zoom),
                         Trunc((inImage.bottom + 1) * zoom)},
                        kSelectionColour);
}

void ImageDrawing::GetSelectionInImage(ui::Rect& out, double zoom) const {
  // The zoom is 0 after Reset and DragEnd, and dividing by it would give no usable coordinates.
  if (zoom == 0) {
    out = {};
    return;
  }
  out = {Trunc(selection_.left / zoom), Trunc(selection_.top / zoom), Trunc(selection_.right / zoom),
         Trunc(selection_.bottom / zoom)};
}

void ImageDrawing::ToWindowRect(ui::Rect& out, const SelectionRect& selection) const {
  const double z = zoom_;
  if (z == 0) {
    out = {};
    return;
  }
  // Widens the selection to the borders of whole image pixels. At zoom 4, left 9 lies in column 2
  // and becomes 8, and right 17 lies in column 4 and becomes 20.
  out = {Trunc(Trunc(selection.left / z) * z), Trunc(Trunc(selection.top / z) * z),
         Trunc((Trunc(selection.right / z) + 1) * z), Trunc((Trunc(selection.bottom / z) + 1) * z)};
}

template <typename Edges>
void ImageDrawing::Clamp(Edges& edges) const {
  // The limits are the zoomed image size: 640 columns at zoom 0.5 allow a right edge of 319 at
  // most. After DragEnd the size is 0, so a right or bottom edge of 0 or more would become -1.
  const auto maxX = static_cast<int64_t>(std::trunc(static_cast<double>(imageWidth_) * zoom_));
  const auto maxY = static_cast<int64_t>(std::trunc(static_cast<double>(imageHeight_) * zoom_));
  if (edges.left < 0) edges.left = 0;
  if (edges.top < 0) edges.top = 0;
  if (edges.right >= maxX) edges.right = static_cast<decltype(edges.right)>(maxX - 1);
  if (edges.bottom >= maxY) edges.bottom = static_cast<decltype(edges.bottom)>(maxY - 1);
}

void ImageDrawing::ClampSelection(SelectionRect& selection) const { Clamp(selection); }
void ImageDrawing::ClampRect(ui::Rect& rect) const { Clamp(rect); }

bool ImageDrawing::SelectImageRect(const ui::Rect& rect, bool scale, double zoom, int64_t imageWidth,
                                   int64_t imageHeight) {
  // Stored even when the rectangle is then refused; the selection itself stays as it was in that
  // case. Nothing is repainted here.
  zoom_ = zoom;
  if (rect.left < 0 || rect.top < 0 || rect.right >= imageWidth || rect.bottom >= imageHeight ||
      rect.right < rect.left || rect.bottom < rect.top) {
    return false;
  }
  selection_ = SelectionRect::FromRect(rect);
  if (scale) selection_.Scale(zoom);
  hasSelection_ = true;
  return true;
}

void CImageWindow::Show(KovId display) {
  // The lambda holds the display's identifier, not its pixels, so each call paints what the
  // display contains at that moment.
  SetSource([display](const ui::Rect& area, std::span<ui::Colour> pixels) {
    HostDispPaint(display, {area.left, area.top, area.Width(), area.Height()}, pixels);
  });
}

void CImageWindow::DrawItem(ui::Painter& painter) {
  if (drawing_ != nullptr && drawing_->HasSelection() && zoom_ != nullptr) drawing_->Draw(painter, *zoom_);
}

void AllocateLikeBuffer(KovId source, KovId& out, double clearValue, int64_t use) {
  const int64_t width = HostBufInquire(source, BufItem::kWidth);
  const int64_t height = HostBufInquire(source, BufItem::kHeight);
  const int64_t bands = HostBufInquire(source, BufItem::kBands);
  const auto type = static_cast<PixelType>(HostBufInquire(source, BufItem::kType));
  const auto kind = static_cast<BufferUse>(use != 0 ? use : HostBufInquire(source, BufItem::kUse));
  // Overwrites `out` without freeing a buffer it may name. A result of 0 means that there is no
  // buffer to clear.
  out = HostBufAllocColor(bands, {width, height}, type, kind);
  if (out != 0) HostBufClear(out, clearValue);
}

}  // namespace kov::pat
