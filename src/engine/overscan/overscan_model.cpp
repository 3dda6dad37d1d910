// How an overscan model gets its pixels, and what it tells of itself.

#include "engine/overscan/overscan_model.h"

#include <algorithm>
#include <cmath>

#include "engine/model/image_transfer.h"
#include "engine/model/warper.h"
#include "foundation/geometry/angles.h"

namespace kov::pat {
namespace {

constexpr int64_t kRoomBefore = 4;  // to the left of and above a rectangle
constexpr int64_t kRoomAfter = 5;
constexpr int64_t kRoomAfterMargin = 4;
constexpr int64_t kFixedMargin = 55;

// A model without a margin starts with these, until a setter derives others.
constexpr AngleSeries kFineAnglesWithoutMargin = {7, -6, 2, 8};

// The squares are summed as integers and converted once: 30 by 40 gives 50.
double Diagonal(PixelSize size) {
  return std::sqrt(static_cast<double>(size.width * size.width + size.height * size.height));
}

// Reaches 10 pixels beyond the circle that the model's corners sweep.
PixelSize MarginForAnyAngle(PixelSize model) {
  // Added before truncation so that a fraction of a pixel still counts. For 30 by 40 the radius is
  // 25.99; with a centre at x = 14.5 the difference of 11.49 becomes 11, and the spare makes it
  // 21.
  constexpr double kRoundingUp = 0.99;
  constexpr int64_t kSpare = 10;
  const double radius = Diagonal(model) / 2 + kRoundingUp;
  const Point2D centre = CentreOf(model);
  return {Truncate(radius - centre.x) + kSpare, Truncate(radius - centre.y) + kSpare};
}

// The widest margin that the image has on both sides of the area, along each axis.
PixelSize MarginAvailable(KovId image, const PixelRect& area) {
  // The smaller side decides, since the margin must be equal on both: an area 100 wide at x = 40
  // in an image 200 wide has 40 and 60, which gives 40. An area that sticks out of the image gives
  // a negative margin.
  return {std::min(area.x, ImageWidth(image) - area.x - area.width),
          std::min(area.y, ImageHeight(image) - area.y - area.height)};
}

PixelRect WithMargin(const PixelRect& area, PixelSize margin) {
  return {area.x - margin.width, area.y - margin.height, area.width + 2 * margin.width,
          area.height + 2 * margin.height};
}

bool HasRoomAround(KovId image, const PixelRect& area, int64_t roomAfter = kRoomAfter) {
  // At x = 4 an area 100 wide needs an image at least 109 wide with the usual room behind it.
  return area.x >= kRoomBefore && area.x + area.width + roomAfter <= ImageWidth(image) && area.y >= kRoomBefore &&
         area.y + area.height + roomAfter <= ImageHeight(image);
}

}  // namespace

PixelSize RotationBufferSize(PixelSize enlargedSize, bool fromBuffer) {
  constexpr int64_t kSpare = 6;
  if (!fromBuffer) return {enlargedSize.width + kSpare, enlargedSize.height + kSpare};
  // Without a margin the buffer is a square on the diagonal, which holds the model at any angle. A
  // size of 30 by 40 gives 50 + 6 = 56 a side, while a model with its margin just gets 6 more each
  // way.
  const int64_t side = Truncate(Diagonal(enlargedSize) + 0.5) + kSpare;
  return {side, side};
}

OverscanStatus OverscanModel::CreateFromImage(KovId system, KovId image, const PixelRect& area, double aspectRatio) {
  InitSettings();
  ResetState();
  if (!HasRoomAround(image, area)) return OverscanStatus::kTooCloseToBorder;
  system_ = system;
  record_.source = area;
  record_.modelSize = {area.width, area.height};
  Requested().aspectRatio = aspectRatio;
  ComputeAngleSeries();

  const PixelSize wanted = MarginForAnyAngle(record_.modelSize);
  const PixelSize available = MarginAvailable(image, area);
  // A full turn is allowed only if the whole wanted margin fits with 4 pixels to spare on every
  // side; otherwise the limit is 0.
  Requested().maxRotation = HasRoomAround(image, WithMargin(area, wanted), kRoomAfterMargin) ? kDegreesPerTurn : 0;
  // Each axis is cut down by itself, so a wanted 21 with 15 available gives 15 there and leaves
  // the other axis alone. The check at the top guarantees at least 4 available.
  return PrepareRotatedSearchRegion(
      image, {area.x, area.y}, {std::min(wanted.width, available.width), std::min(wanted.height, available.height)});
}

OverscanStatus OverscanModel::InitFromBuffer(KovId system, KovId buffer, double aspectRatio) {
  return InitFromBuffer(system, buffer, {0, 0, ImageWidth(buffer), ImageHeight(buffer)}, aspectRatio);
}

OverscanStatus OverscanModel::InitFromBuffer(KovId system, KovId image, const PixelRect& area, double aspectRatio) {
  system_ = system;
  record_.source = area;
  record_.modelSize = {area.width, area.height};
  Requested().aspectRatio = aspectRatio;
  // Must be set before the region is prepared, because the size of the rotation buffer depends on
  // it.
  Requested().fromBuffer = true;
  ComputeAngleSeries();
  // Assigned after ComputeAngleSeries, so that nothing it works out replaces this series.
  Requested().fine = kFineAnglesWithoutMargin;
  return PrepareRotatedSearchRegion(image, {area.x, area.y}, {0, 0});
}

OverscanStatus OverscanModel::RebuildBuffers(KovId system, const OverscanRecord& record,
                                             std::span<const uint8_t> pixels) {
  ResetState();
  system_ = system;
  // The record brings the sizes of both buffers, so they are allocated without working anything
  // out. ResetState has already removed sub-models and pattern values that belonged to the old
  // pixels.
  record_ = record;
  if (const OverscanStatus status = AllocBuffers(); Failed(status)) return status;
  return HostBufPut(ModelBuffer(), pixels.data(), pixels.size()) ? OverscanStatus::kOk : OverscanStatus::kNoResources;
}

OverscanStatus OverscanModel::PrepareFixedMarginRegion(KovId image, PixelPoint origin) {
  const PixelSize available =
      MarginAvailable(image, {origin.x, origin.y, record_.modelSize.width, record_.modelSize.height});
  // Refused before anything is changed, so the model keeps its present pixels and sizes. Both axes
  // need the full 55 on each side.
  if (std::min(available.width, available.height) < kFixedMargin) return OverscanStatus::kNoRoomForFixedMargin;
  return PrepareRotatedSearchRegion(image, origin, {kFixedMargin, kFixedMargin});
}

// Copies the model, which lies at `origin`, with a margin that the image has.
OverscanStatus OverscanModel::PrepareRotatedSearchRegion(KovId image, PixelPoint origin, PixelSize margin) {
  const PixelRect enlarged =
      WithMargin({origin.x, origin.y, record_.modelSize.width, record_.modelSize.height}, margin);
  // Both sizes must be in the record before AllocBuffers, which reads them from there.
  record_.enlargedSize = {enlarged.width, enlarged.height};
  record_.rotationBufferSize = RotationBufferSize(record_.enlargedSize, Requested().fromBuffer);
  if (const OverscanStatus status = AllocBuffers(); Failed(status)) return status;
  // The offset is negative because it moves the image: with the enlarged area starting at x = 79,
  // column 79 of the image lands in column 0.
  HostBufCopyOffset(image, ModelBuffer(), {-enlarged.x, -enlarged.y});
  return OverscanStatus::kOk;
}

OverscanStatus OverscanModel::AllocBuffers() {
  // If the first allocation fails the second is not tried. A buffer obtained before a failure
  // stays with its holder until it is freed or the model goes.
  const bool hasBoth =
      modelBuffer_.Alloc(record_.enlargedSize) != K_NULL && rotationBuffer_.Alloc(record_.rotationBufferSize) != K_NULL;
  return hasBoth ? OverscanStatus::kOk : OverscanStatus::kNoResources;
}

// Leaves the record alone, which is why CreateFromImage calls InitSettings as well. The pattern's
// values return to their initial ones, such as an automatic step of 5.
void OverscanModel::ResetState() {
  system_ = K_NULL;
  FreeBuffers();
  FreeSubModels();
  FreeInternalResult();
  fromPattern_ = {};
  settingsInForce_ = {};
}

void OverscanModel::FreeBuffers() {
  rotationBuffer_.Free();
  modelBuffer_.Free();
}

void OverscanModel::FreeCoarseModels() { coarseModels_.clear(); }

void OverscanModel::FreeFineModels() {
  fineModels_.clear();
  // The drifts are matched to the fine models by position, so they must not outlive them.
  FreeFineDrift();
}

void OverscanModel::FreeSubModels() {
  FreeCoarseModels();
  FreeFineModels();
}

Point2D OverscanModel::UpdateRotationCentre() const { return CentreOf(record_.rotationBufferSize); }

Point2D OverscanModel::GetCenter() const { return CentreOf(record_.modelSize) + record_.referenceOffset; }

OverscanModel::ChosenLevels OverscanModel::GetLevels() const {
  ChosenLevels levels;
  // The last level is that of the fine sub-models, or of the coarse ones while there are no fine
  // ones. The first sub-model of a set speaks for the whole set.
  const SubModels& finest = fineModels_.empty() ? coarseModels_ : fineModels_;
  if (!coarseModels_.empty()) levels.first = InquireInteger(coarseModels_.front().Id(), K_INQUIRE_CHOSEN_FIRST_LEVEL);
  if (!finest.empty()) levels.last = InquireInteger(finest.front().Id(), K_INQUIRE_CHOSEN_LAST_LEVEL);
  return levels;
}

double OverscanModel::InquireValue(int64_t code) const {
  const SubModelSettings& fine = GetFineSettings();
  switch (code) {
    case K_PARAM_LEVEL_STEP:
      return static_cast<double>(fine.levelStep);
    case K_PARAM_PRUNING:
      return static_cast<double>(fine.pruneMode);
    case K_PARAM_MARGIN_X:
      return fine.marginX;
    case K_PARAM_MARGIN_Y:
      return fine.marginY;
    case K_PARAM_BORDER_MODE:
      return static_cast<double>(fine.borderMode);
    case K_PARAM_NUMBER_MODE:
      return static_cast<double>(record_.numberMode);
    case K_INQUIRE_SYSTEM:
      return static_cast<double>(system_);
    default:
      return kUnknownValue;
  }
}

PixelRect OverscanModel::GetModelBufferInfo() const {
  const auto [width, height] = record_.modelSize;
  // WithMargin adds the same margin on both sides, so halving the difference is exact: 142
  // enlarged from 100 puts the model at 21.
  return {(record_.enlargedSize.width - width) / 2, (record_.enlargedSize.height - height) / 2, width, height};
}

int64_t OverscanModel::InquireBuffer(BufItem item) const {
  return modelBuffer_ ? HostBufInquire(ModelBuffer(), item) : -1;
}

Status OverscanModel::CopyBuffer(KovId destination, int64_t control) const {
  if ((control & model_copy::kMarkDontCare) == 0) {
    HostBufCopy(ModelBuffer(), destination);
    return Status::kOk;
  }
  // With marking asked for but not clearing, the destination is left untouched and the call still
  // succeeds.
  if ((control & model_copy::kClearUnmarked) == 0) return Status::kOk;
  const PixelSize size{std::min(ImageWidth(ModelBuffer()), ImageWidth(destination)),
                       std::min(ImageHeight(ModelBuffer()), ImageHeight(destination))};
  // A child of the destination limits the clearing to the part the model covers; pixels beyond it
  // keep their values.
  const ChildBufferHolder covered(destination, {0, 0, size.width, size.height});
  if (!covered) return Status::kNoMemory;
  HostBufClear(covered.Id(), 0);
  return Status::kOk;
}

}  // namespace kov::pat
