/*
 * Prepares the buffer that a find searches and the way from it back to the image. Both public
 * setups go through SetupWith and differ in the step and the angle tolerance they pass. The step
 * sets window_ and then ends in TakeChild for an upright rectangle or TakeTurnedCopy for a turned
 * one. Those two fill workBuffer_, mapping_.transform and imageOutline_, which must describe the
 * same buffer. isInUse_ is set last, so Mapping() gives nothing after a setup that was empty or
 * refused.
 */
#include "engine/objects/search_region.h"

#include <algorithm>
#include <cmath>

#include "engine/objects/error_reports.h"
#include "engine/objects/region_rectangle.h"
#include "engine/objects/usable_image.h"

namespace kov::pat {
namespace {

constexpr double kUprightTolerance = 1e-6;
constexpr double kHalfPixel = 0.5;

// Far outside every image, yet small enough that sums of coordinates cannot overflow.
int64_t ToCoordinate(double whole) {
  constexpr int64_t kFarAway = 4 * kMaxBufferSide;
  return std::clamp(Truncate(whole, Overflow::kSaturate), -kFarAway, kFarAway);
}

int64_t Floor(double value) { return ToCoordinate(std::floor(value)); }
int64_t Ceil(double value) { return ToCoordinate(std::ceil(value)); }
int64_t Round(double value) { return ToCoordinate(std::round(value)); }

bool IsEmpty(const PixelRect& rect) { return rect.width < 1 || rect.height < 1; }

// From the whole number at or before the corner to that at or after the opposite one.
PixelRect EnclosingRect(Point2D corner, double width, double height) {
  // The size is taken between the rounded ends, not rounded by itself: a corner at 2.3 with a
  // width of 4 runs from 2 to 7 and gives 5, where rounding the width would give 4 and cut off the
  // end.
  const int64_t x = Floor(corner.x);
  const int64_t y = Floor(corner.y);
  return {x, y, Ceil(corner.x + width) - x, Ceil(corner.y + height) - y};
}

// The box through the outermost pixel centres of an image, widened by `rim` on every side.
Box4 ImageBox(PixelSize size, double rim) {
  // Pixel centres have whole coordinates, so a width of 640 with a rim of 0.5 spans -0.5 to 639.5,
  // the full 640 pixels; with a rim of 0 it spans 0 to 639.
  return {-rim, -rim, static_cast<double>(size.width - 1) + rim, static_cast<double>(size.height - 1) + rim};
}

std::array<Point2D, 4> CornersUnder(const Affine2D& transform, const Box4& box) {
  return {transform.Apply({box.x0, box.y0}), transform.Apply({box.x1, box.y0}), transform.Apply({box.x1, box.y1}),
          transform.Apply({box.x0, box.y1})};
}

// Makes a rectangle at this angle upright.
Affine2D UprightingTurn(double angle) {
  // Holds the turn alone. Callers first use it without a shift to see where things land, and then
  // set tx and ty from that.
  const auto [sine, cosine] = SineCosineOfDegrees(angle);
  return {cosine, -sine, sine, cosine};
}

// Works on its own copy, so the caller's transform stays as it was. The transform may contain a
// turn and a shift, but no scaling.
Affine2D Inverted(Affine2D rigid) {
  rigid.InvertRigid();
  return rigid;
}

RegionSetup RefuseEmptyCrop() {
  HostReportError(ErrorCode::kInvalidRegion, L"The region covers no pixel of the image.");
  return RegionSetup::kRefused;
}

RegionSetup RefuseForLackOfMemory() {
  ReportNoWorkBuffer();
  return RegionSetup::kRefused;
}

// Reads through GetUsableImage, so the byte comes from an 8-bit image. Without one it returns 0,
// and TakeTurnedCopy, which asks for the same image again, then does the refusing.
double FirstPixel(KovId image) {
  const HostBufferHolder usable = GetUsableImage(image);
  return usable ? *ImageAddress(usable.Id()) : 0;
}

}  // namespace

RegionSetup SearchRegion::Setup(KovId image) {
  return SetupWith(&SearchRegion::WindowOnImage, image, kUprightTolerance);
}

// Only a rectangle that is not turned at all is cropped upright.
RegionSetup SearchRegion::SetupCropped(KovId image) { return SetupWith(&SearchRegion::CropOfImage, image, 0); }

RegionSetup SearchRegion::SetupWith(SetupStep step, KovId image, double uprightTolerance) {
  Reset();
  if (!HasRegionInUse(image)) {
    // isInUse_ stays false here, so the borrowed image is searched directly and nothing is mapped
    // back.
    workBuffer_.Reset(image, Ownership::kBorrowed);
    return RegionSetup::kReady;
  }
  const std::optional<RotatedRect> rect = ReadRegionRectangle(image, uprightTolerance);
  if (!rect) return RegionSetup::kRefused;

  // Must come before the step, which fills in mapping_.transform; assigning the whole struct
  // afterwards would wipe that out.
  mapping_ = {.angleOffset = rect->angle, .imageWidth = ImageWidth(image), .imageHeight = ImageHeight(image)};
  const RegionSetup outcome = (this->*step)(image, *rect);
  isInUse_ = outcome == RegionSetup::kReady;
  if (isInUse_) HostBufControl(WorkBuffer(), BufItem::kRegionUse, kRegionIgnored);
  return outcome;
}

RegionSetup SearchRegion::WindowOnImage(KovId image, const RotatedRect& rect) {
  const PixelSize size = ImageSize(image);
  if (IsUpright(rect.angle, kUprightTolerance)) {
    // The window is not clipped to the image and may reach beyond it.
    window_ = EnclosingRect({rect.x, rect.y}, rect.width, rect.height);
    // EnclosingRect gives the distance between the outer coordinates, and the pixels at both ends
    // count: from 10 to 15 the distance is 5, but there are 6 pixels.
    ++window_.width;
    ++window_.height;
    // The child covers the whole image, so both share coordinates and the window alone restricts
    // the search.
    return IsEmpty(window_) ? RegionSetup::kEmpty : TakeChild(image, {0, 0, size.width, size.height});
  }

  Affine2D imageToWork = UprightingTurn(rect.angle);
  // Measured while the shift is still zero. The outline includes the half pixel round the
  // outermost centres, so that no part of a border pixel is cut off.
  const Box4 bounds = RectBoundsUnderTransform(ImageBox(size, kHalfPixel), imageToWork);
  // Moves the outer edge of the turned image to -0.5, the outer edge of the first pixel in the
  // work buffer. The shift has to be in place before the window's corner is mapped on the way to
  // window_.
  imageToWork.tx = -bounds.x0 - kHalfPixel;
  imageToWork.ty = -bounds.y0 - kHalfPixel;
  window_ = EnclosingRect(imageToWork.Apply({rect.x, rect.y}), rect.width, rect.height);
  if (IsEmpty(window_)) return RegionSetup::kEmpty;
  // The buffer holds the whole turned image, not just the rectangle: 100 by 100 pixels turned by
  // 45 degrees span 141.4 and need 142 by 142.
  return TakeTurnedCopy(image, imageToWork, {Ceil(BoxWidth(bounds)), Ceil(BoxHeight(bounds))}, 0);
}

RegionSetup SearchRegion::CropOfImage(KovId image, const RotatedRect& rect) {
  if (rect.angle == 0) {
    // Clips the rectangle to the image. With x = -3.2 and a width of 10, left becomes 0 and right
    // 7, which makes 8 pixels. A rectangle wholly outside ends up with right before left, hence a
    // width below 1, and is refused.
    const int64_t left = std::max<int64_t>(Round(rect.x), 0);
    const int64_t top = std::max<int64_t>(Round(rect.y), 0);
    const int64_t right = std::min(Round(rect.x + rect.width), ImageWidth(image) - 1);
    const int64_t bottom = std::min(Round(rect.y + rect.height), ImageHeight(image) - 1);
    window_ = {0, 0, right - left + 1, bottom - top + 1};
    return IsEmpty(window_) ? RefuseEmptyCrop() : TakeChild(image, {left, top, window_.width, window_.height});
  }

  Affine2D imageToWork = UprightingTurn(rect.angle);
  // Taken before the shift is set; its negative then puts this corner of the rectangle at (0, 0)
  // of the work buffer.
  const Point2D corner = imageToWork.Apply({rect.x, rect.y});
  imageToWork.tx = -corner.x;
  imageToWork.ty = -corner.y;
  window_ = {0, 0, Ceil(rect.width), Ceil(rect.height)};
  if (IsEmpty(window_)) return RefuseEmptyCrop();
  // A turned rectangle may reach past the image. Those pixels get the grey value of the image's
  // first pixel.
  return TakeTurnedCopy(image, imageToWork, {window_.width, window_.height}, FirstPixel(image));
}

RegionSetup SearchRegion::TakeChild(KovId image, const PixelRect& area) {
  if (workBuffer_.AllocChild(image, area) == K_NULL) return RefuseForLackOfMemory();
  // The child's origin is the shift back to the image. For a child at (10, 20) of a 640 by 480
  // image, the outline below runs from (-10, -20) to (629, 459).
  mapping_.transform = {.tx = static_cast<double>(area.x), .ty = static_cast<double>(area.y)};
  imageOutline_ = CornersUnder(Inverted(mapping_.transform), ImageBox(ImageSize(image), 0));
  return RegionSetup::kReady;
}

RegionSetup SearchRegion::TakeTurnedCopy(KovId image, const Affine2D& imageToWork, PixelSize size, double background) {
  mapping_.transform = Inverted(imageToWork);
  imageOutline_ = CornersUnder(imageToWork, ImageBox(ImageSize(image), kHalfPixel));

  const HostBufferHolder source = GetUsableImage(image);
  const HostBufferHolder matrix(HostBufAlloc2d({3, 2}, PixelType::kFloat, BufferUse::kArray));
  // On refusal the mapping has already been written, but SetupWith leaves isInUse_ false, so it is
  // not handed out.
  if (!source || !matrix || workBuffer_.Alloc(size) == K_NULL) return RefuseForLackOfMemory();

  std::array<float, 6> workToImage{};
  // The warp takes the way from the work buffer to the image, the same as mapping_ keeps but
  // narrowed to float.
  mapping_.transform.ToFloatMatrix(workToImage);
  HostBufPut(matrix.Id(), workToImage.data(), sizeof workToImage);
  // Has to precede the warp, which leaves pixels without a source untouched; cleared later, the
  // picture itself would be lost.
  if (background != 0) HostBufClear(WorkBuffer(), background);
  HostImWarp(source.Id(), WorkBuffer(), matrix.Id(), {Interpolation::kBilinear, Outside::kUntouched});
  return RegionSetup::kReady;
}

// Window, outline and work buffer keep their own values, so after this only the mapping and the
// matrices below speak for the other region.
void SearchRegion::CopyFrom(const SearchRegion& other) {
  isInUse_ = other.isInUse_;
  mapping_ = other.mapping_;
}

void SearchRegion::ComposeFloatMatrix(std::span<const float, 6> matrix, std::span<float, 6> composed) const {
  Affine2D::Compose(Affine2D::FromFloatMatrix(matrix), mapping_.transform).ToFloatMatrix(composed);
}

void SearchRegion::ComposeInverseFloatMatrix(std::span<const float, 6> matrix, std::span<float, 6> composed) const {
  Affine2D::Compose(Affine2D::FromFloatMatrix(matrix), Inverted(mapping_.transform)).ToFloatMatrix(composed);
}

}  // namespace kov::pat
