/*
 * Draws a model at a given origin, or the occurrences of a result at the poses found, through the
 * host's graphics and buffer calls. Both share the outline and the cross, while pixels and
 * don't-care pixels are drawn for models alone. Occurrences take size and reference point from the
 * result's own records, so no model id is needed for them.
 */
#include "api/drawing.h"

#include <array>
#include <limits>
#include <vector>

#include "engine/objects/error_reports.h"
#include "engine/objects/result_values.h"
#include "engine/objects/rotated_model.h"
#include "engine/search/region_mapping.h"

namespace kov::pat {
namespace {

// A model's outline runs exactly between two pixels. This much less puts it on the model's own outermost ones.
constexpr double kOutlineShrink = std::numeric_limits<float>::epsilon();
// Of the model's width and height.
constexpr double kCrossArmShare = 0.1;

RealPoint ToHost(Point2D point) { return {point.x, point.y}; }

void DrawOutline(const DrawTarget& target, Point2D centre, PixelSize size, double angle) {
  const double width = static_cast<double>(size.width) - kOutlineShrink;
  const double height = static_cast<double>(size.height) - kOutlineShrink;
  HostGraRectAngle(target.context, target.destination, {ToHost(centre), width, height, angle});
}

void DrawPositionCross(const DrawTarget& target, const Pose& pose, PixelSize size) {
  const Point2D along = TurnOnScreen({kCrossArmShare * static_cast<double>(size.width), 0}, pose.angle);
  const Point2D across = TurnOnScreen({0, -kCrossArmShare * static_cast<double>(size.height)}, pose.angle);
  const std::array<LineSegment, 2> lines = {{{ToHost(pose.position - along), ToHost(pose.position + along)},
                                             {ToHost(pose.position - across), ToHost(pose.position + across)}}};
  HostGraLines(target.context, target.destination, lines);
}

void DrawModelPixels(const DrawTarget& target, KovId model, PixelPoint origin) {
  const HostBufferHolder pixels(HostBufAlloc2d(InquireModelSize(model)));
  // The model is first copied into a buffer of its own size, because the offset can only be
  // applied in the second copy, from buffer to image.
  if (!pixels) return ReportNotEnoughMemory();
  KpatCopy(model, pixels.Id(), K_DEFAULT);
  HostBufCopyOffset(pixels.Id(), target.destination, origin);
}

void PaintDontCarePixels(const DrawTarget& target, KovId model, PixelPoint origin) {
  const KovId image = target.destination;
  // An origin outside the image paints nothing and reports nothing. In an image 640 wide, x may be
  // 0 to 639. Testing first keeps this case from being reported below as a lack of memory.
  if (origin.x < 0 || origin.y < 0 || origin.x >= ImageWidth(image) || origin.y >= ImageHeight(image)) return;

  const PixelSize size = InquireModelSize(model);
  // The paint matches the image in bands and pixel type, so that it can be combined with it. The
  // stencil has a single band and says where the paint goes.
  const HostBufferHolder paint(HostBufAllocColor(ImageBands(image), size, ImagePixelType(image)));
  const HostBufferHolder stencil(HostBufAlloc2d(size));
  // A child shares the image's pixels, so combining into it changes the image itself, at the
  // model's place.
  const ChildBufferHolder place(image, {origin.x, origin.y, size.width, size.height});
  if (!paint || !stencil || !place) return ReportNotEnoughMemory();

  // The layout is set before the colour is written, so that the context's colour is converted to
  // the layout the image uses.
  HostBufControl(paint.Id(), BufItem::kColorLayout, HostBufInquire(image, BufItem::kColorLayout));
  HostBufCopyConvert(target.context, paint.Id());
  KpatCopy(model, stencil.Id(), K_COPY_MASK + UINT8_MAX);
  HostBufCombine(paint.Id(), place.Id(), stencil.Id());
}

void DrawOccurrence(const DrawTarget& target, const PatRecord& model, const Pose& pose, int64_t what) {
  const PixelSize size{model.sizeX, model.sizeY};
  // A pose gives the place of the reference point, but an outline is drawn about its centre. With
  // the centre 10 to the right of the reference, the outline is centred 10 to the right of the
  // position at angle 0, and that offset turns with the angle.
  const Point2D toCentre = CentreOf(size) - Point2D{model.referenceX, model.referenceY};
  if ((what & K_DRAW_OUTLINE) != 0)
    DrawOutline(target, pose.position + TurnOnScreen(toCentre, pose.angle), size, pose.angle);
  if ((what & K_DRAW_CROSS) != 0) DrawPositionCross(target, pose, size);
}

// One for each of the result's records.
std::vector<double> ValuePerRecord(const PatObject& result, int64_t type) {
  // Missing values are filled up with 0 and surplus ones cut off, so the callers can index by
  // record without a bounds test.
  std::vector<double> values = ReadResultValues(result, type);
  values.resize(result.records.Count());
  return values;
}

}  // namespace

void DrawModel(const DrawTarget& target, KovId model, PixelPoint origin, int64_t what) {
  // The pixels go first, since copying them later would cover the don't-care paint. Outline and
  // cross follow, to lie on top of both.
  if ((what & K_DRAW_IMAGE) != 0) DrawModelPixels(target, model, origin);
  if ((what & K_DRAW_DONT_CARE) != 0) PaintDontCarePixels(target, model, origin);

  const PixelSize size = InquireModelSize(model);
  const Point2D corner{static_cast<double>(origin.x), static_cast<double>(origin.y)};
  // The reference point is measured from the model's own corner, so the origin is added before the
  // cross is drawn.
  const Point2D reference{InquireReal(model, K_INQUIRE_REFERENCE_X), InquireReal(model, K_INQUIRE_REFERENCE_Y)};
  if ((what & K_DRAW_OUTLINE) != 0) DrawOutline(target, corner + CentreOf(size), size, 0);
  if ((what & K_DRAW_CROSS) != 0) DrawPositionCross(target, {corner + reference}, size);
}

void DrawOccurrences(const DrawTarget& target, const PatObject& result, int64_t index, int64_t what) {
  if (result.records.IsEmpty()) return;
  const std::vector<double> xs = ValuePerRecord(result, K_RESULT_X);
  const std::vector<double> ys = ValuePerRecord(result, K_RESULT_Y);
  const std::vector<double> angles = ValuePerRecord(result, K_RESULT_ANGLE);
  for (int64_t i = 0; i < result.records.Count(); ++i) {
    if (index != K_DEFAULT && index != i) continue;
    // K_OFF in place of an angle is a marker and must not be used to turn anything. Such an
    // occurrence, or one whose record is not switched on, is drawn upright.
    const bool hasAngle = result.records[i].state == K_ON && angles[i] != K_OFF;
    DrawOccurrence(target, result.records[i], {{xs[i], ys[i]}, hasAngle ? angles[i] : 0}, what);
  }
}

}  // namespace kov::pat
