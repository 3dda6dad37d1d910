/*
 * Draws lines and rectangles into an image. Render chooses a mapping by each graphic's units,
 * DrawGraphic takes the points to pixel coordinates, and the result is walked as lines or filled
 * row by row. Pixel centres lie at whole coordinates. Clipping happens while walking and filling,
 * so graphics may lie partly or wholly outside, and one whose mapped points are not finite is
 * skipped.
 */
#include "host/graphics/raster.h"

#include <array>
#include <cmath>

#include "host/api/numbers.h"
#include "host/images/pixels.h"

namespace kov::host {
namespace {

using Quadrilateral = std::array<RealPoint, 4>;

// Halves round up: 2.5 gives 3 and -0.5 gives 0. Saturation keeps huge or infinite values usable
// as loop bounds.
int64_t NearestPixel(double value) { return Truncate(std::floor(value + 0.5), Overflow::kSaturate); }

bool IsFinite(RealPoint point) { return std::isfinite(point.x) && std::isfinite(point.y); }

// Calls plot(x, y) once per column of a line that is no steeper than 45 degrees, within `columns` only.
template <typename Plot>
void WalkShallowLine(RealPoint from, RealPoint to, int64_t columns, Plot plot) {
  if (from.x > to.x) std::swap(from, to);
  // Equal x values mean a single point here, as DrawLine passes steep lines with their axes
  // swapped.
  const double slope = to.x > from.x ? (to.y - from.y) / (to.x - from.x) : 0;
  // Columns are clipped before the loop, so a very long line costs no more steps than the image
  // has columns.
  const int64_t last = std::min(NearestPixel(to.x), columns - 1);
  for (int64_t x = std::max<int64_t>(NearestPixel(from.x), 0); x <= last; ++x) {
    // A column's centre can lie up to half a pixel beyond an end: a line from x = 0.4 starts in
    // column 0, and the clamp takes y at 0.4 instead of extending the line.
    const double y = from.y + slope * (std::clamp(static_cast<double>(x), from.x, to.x) - from.x);
    // Finite ends can be so far apart that their difference overflows, which leaves y without a
    // usable value.
    if (std::isfinite(y)) plot(x, NearestPixel(y));
  }
}

void DrawLine(const View& image, RealPoint from, RealPoint to, const Color& color) {
  if (!IsFinite(from) || !IsFinite(to)) return;
  const auto plot = [&](int64_t x, int64_t y) {
    if (x >= 0 && x < image.width && y >= 0 && y < image.height) WritePixel(image, {x, y}, color);
  };
  if (std::abs(to.x - from.x) >= std::abs(to.y - from.y)) return WalkShallowLine(from, to, image.width, plot);
  // A steep line is walked along y, one pixel per row, so that it has no gaps; the lambda swaps
  // the coordinates back.
  WalkShallowLine({from.y, from.x}, {to.y, to.x}, image.height, [&](int64_t y, int64_t x) { plot(x, y); });
}

// Fills the pixels whose centres lie in a convex quadrilateral or on its edge.
void FillQuadrilateral(const View& image, const Quadrilateral& corners, const Color& color) {
  for (int64_t row = 0; row < image.height; ++row) {
    const auto y = static_cast<double>(row);
    // A row that meets no edge keeps these infinities; they saturate into first > last, and
    // nothing is filled.
    double left = HUGE_VAL;
    double right = -HUGE_VAL;
    for (size_t i = 0; i < corners.size(); ++i) {
      const RealPoint a = corners[i];
      const RealPoint b = corners[(i + 1) % corners.size()];
      if (y < std::min(a.y, b.y) || y > std::max(a.y, b.y)) continue;
      // A level edge adds only its first end; the next edge starts at the other end and adds that
      // one.
      const double x = a.y == b.y ? a.x : a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y);
      left = std::min(left, x);
      right = std::max(right, x);
    }
    // Rounding inwards keeps to centres inside the shape: from 1.2 to 3.7 the columns 2 and 3 are
    // filled.
    const int64_t first = std::max<int64_t>(NearestPixel(std::ceil(left)), 0);
    const int64_t last = std::min(NearestPixel(std::floor(right)), image.width - 1);
    if (first <= last) FillPixels(SubView(image, {first, row, last - first + 1, 1}), color);
  }
}

Quadrilateral CornersOf(const KovGraphic& rectangle, const Homography& toPixel) {
  // With a width of 10, a centred rectangle runs from -5 to 5 and one anchored at its corner from
  // 0 to 10.
  const double share = rectangle.anchor == K_ANCHOR_CENTER ? 0.5 : 0;
  const RealPoint low{-share * rectangle.width, -share * rectangle.height};
  const RealPoint high{low.x + rectangle.width, low.y + rectangle.height};
  // The rightmost factor acts first: turn about the anchor, move to the position, then map to
  // pixels.
  const Homography place =
      toPixel * Homography::Translation(rectangle.x, rectangle.y) * Homography::Rotation(rectangle.angle);
  // The corners go round the outline, because filling and outlining both take neighbours in the
  // array as edges.
  return {place.Apply(low), place.Apply({high.x, low.y}), place.Apply(high), place.Apply({low.x, high.y})};
}

void DrawGraphic(const View& image, const KovGraphic& graphic, const Homography& toPixel) {
  const Color color = ColorOfCode(graphic.color);
  if (graphic.type == K_GRAPHIC_LINE) {
    return DrawLine(image, toPixel.Apply({graphic.x, graphic.y}), toPixel.Apply({graphic.endX, graphic.endY}), color);
  }
  const Quadrilateral corners = CornersOf(graphic, toPixel);
  if (!std::all_of(corners.begin(), corners.end(), IsFinite)) return;
  if (graphic.filled != 0) return FillQuadrilateral(image, corners, color);
  for (size_t i = 0; i < corners.size(); ++i) DrawLine(image, corners[i], corners[(i + 1) % corners.size()], color);
}

}  // namespace

void Render(std::span<const KovGraphic> graphics, Buffer& image) {
  const auto inWorldUnits = [](const KovGraphic& graphic) { return graphic.units == K_UNITS_WORLD; };
  const std::optional<Calibration> calibration = image.Notes().FindCalibration();
  // Tested for all graphics before the first is drawn, so a refusal leaves no partial drawing.
  Require(calibration.has_value() || std::none_of(graphics.begin(), graphics.end(), inWorldUnits),
          L"Graphics in world units need a calibrated image.", ErrorCode::kInvalidOperation);
  // The identity stands in only when no graphic uses world units, so it never replaces a needed
  // calibration.
  const Homography worldToPixel = calibration.value_or(Calibration{}).toPixel;
  for (const KovGraphic& graphic : graphics) {
    DrawGraphic(image.Modify(), graphic, inWorldUnits(graphic) ? worldToPixel : Homography{});
  }
}

}  // namespace kov::host
