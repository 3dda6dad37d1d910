/*
 * Turns the graphics list of an image's region into one rotated rectangle in that image's pixels,
 * or refuses it with a report. ReadRegionRectangle checks the shape and then the fixture before it
 * reads any geometry. World units go through a fit of the image's calibration, while pixel units
 * need a shift by the image's offset. Both routes keep the graphic's own anchor, which is moved to
 * the origin corner at the very end.
 */
#include "engine/objects/region_rectangle.h"

#include <algorithm>
#include <cmath>

#include "foundation/fitting/transform_fit.h"
#include "foundation/geometry/angles.h"

namespace kov::pat {
namespace {

// Valid as an index once IsOneFilledRectangle has found a count of 1.
constexpr int64_t kOnlyGraphic = 0;

// The nullopt_t converts to any optional, so a caller can report and return in one statement.
std::nullopt_t RefuseRegion(const wchar_t* message) {
  HostReportError(ErrorCode::kInvalidRegion, message);
  return std::nullopt;
}

// The count is tested first, and the short circuit keeps the item inquiries away from an empty
// list.
bool IsOneFilledRectangle(KovId list) {
  return HostGraListInquire(list, ListItem::kCount) == 1 &&
         HostGraListInquire(list, kOnlyGraphic, GraphicItem::kType) == K_GRAPHIC_RECTANGLE &&
         HostGraListInquire(list, kOnlyGraphic, GraphicItem::kFilled) == 1;
}

RotatedRect ReadGeometry(KovId list) {
  const auto read = [&](GraphicGeometry item) { return HostGraListInquire(list, kOnlyGraphic, item); };
  return {read(GraphicGeometry::kX), read(GraphicGeometry::kY), read(GraphicGeometry::kWidth),
          read(GraphicGeometry::kHeight), read(GraphicGeometry::kAngle)};
}

// The reference tells the fit which point of the rectangle (x, y) stands for. A conversion that
// ends in any state but kDone is refused.
std::optional<RotatedRect> FromWorldUnits(KovId image, const RotatedRect& world, RectReference reference) {
  if (!HostCalInquire(image)) {
    return RefuseRegion(L"A region defined in K_WORLD units should be used on an image associated with a calibration.");
  }
  ConvertedRect pixels;
  if (FitTransform({image, HostCalTransformFn}, reference, world, pixels) != ConversionStatus::kDone) {
    return RefuseRegion(L"The calibration cannot convert the region to pixel units.");
  }
  return pixels.rect;
}

// With an offset of 100, an x of 120 becomes 20. Size and angle do not depend on the offset.
RotatedRect FromAncestorPixels(KovId image, RotatedRect rect) {
  rect.x -= static_cast<double>(HostBufInquire(image, BufItem::kOffsetX));
  rect.y -= static_cast<double>(HostBufInquire(image, BufItem::kOffsetY));
  return rect;
}

}  // namespace

// Measures the distance to 0 and to a full turn, so 359.9 and -0.1 are both 0.1 away. The
// comparison is strict: with a tolerance of 0, not even an angle of 0 passes.
bool IsUpright(double angle, double tolerance) {
  return std::min(std::abs(angle), std::abs(kDegreesPerTurn - angle)) < tolerance;
}

bool HasRegionInUse(KovId image) {
  return HostBufInquire(image, BufItem::kRegion) != K_NULL &&
         HostBufInquire(image, BufItem::kRegionUse) == kRegionApplied;
}

std::optional<RotatedRect> ReadRegionRectangle(KovId image, double uprightTolerance) {
  const KovId list = HostBufInquire(image, BufItem::kRegion);
  if (!IsOneFilledRectangle(list)) {
    return RefuseRegion(L"This operation requires a region that contains only a filled rectangle.");
  }
  if (!CheckRegionFixture(list, kOnlyGraphic)) return std::nullopt;

  const bool isCentred = HostGraListInquire(list, kOnlyGraphic, GraphicItem::kAnchor) == K_ANCHOR_CENTER;
  const RectReference reference = isCentred ? RectReference::kCentre : RectReference::kOriginCorner;
  std::optional<RotatedRect> rect = HostGraListInquire(list, kOnlyGraphic, GraphicItem::kUnits) == K_UNITS_WORLD
                                        ? FromWorldUnits(image, ReadGeometry(list), reference)
                                        : FromAncestorPixels(image, ReadGeometry(list));
  if (!rect) return std::nullopt;
  // This turn serves to place the corner, nothing more. With a tolerance of 0.1, a rectangle at
  // 0.01 degrees gets the corner it would have unturned, yet the angle returned is still 0.01.
  const double turn = IsUpright(rect->angle, uprightTolerance) ? 0 : rect->angle;
  const Point2D origin = RotatedRect{rect->x, rect->y, rect->width, rect->height, turn}.Corners(reference).back();
  return RotatedRect{origin.x, origin.y, rect->width, rect->height, rect->angle};
}

// Three things must meet for a refusal: world units, a fixture that is set, and either of the two
// fixture modes asking for the source first.
bool CheckRegionFixture(KovId list, int64_t index) {
  const auto read = [&](GraphicItem item) { return HostGraListInquire(list, index, item); };
  const bool prefersFixture = read(GraphicItem::kFirstFixtureMode) == K_USE_SOURCE_FIRST ||
                              read(GraphicItem::kSecondFixtureMode) == K_USE_SOURCE_FIRST;
  if (read(GraphicItem::kUnits) != K_UNITS_WORLD || !prefersFixture || read(GraphicItem::kFixture) == K_NULL)
    return true;
  HostReportError(ErrorCode::kInvalidRegion, L"Cannot use a graphic with a fixture set to K_USE_SOURCE_FIRST.",
                  nullptr);
  return false;
}

}  // namespace kov::pat
