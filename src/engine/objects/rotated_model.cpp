/*
 * Makes new models by turning an existing model or an image. AllocRotatedModelCore gathers pixels,
 * care mask and reference point into a Pattern, has the engine build the turned data, and then
 * carries the reference point and settings over to the new object. AllocRotatedModelFromImage
 * instead turns the image and mask with the host's functions and teaches an ordinary model from
 * the outcome. Both treat the corners that the turn leaves uncovered as don't-care. The geometry
 * helpers at the end turn points about the centre and normalise angles.
 */
#include "engine/objects/rotated_model.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "engine/model/image_transfer.h"
#include "engine/objects/error_reports.h"
#include "engine/objects/usable_image.h"
#include "foundation/geometry/angles.h"

namespace kov::pat {
namespace {

// What is turned.
struct Pattern {
  PixelSize size;
  // In the source's pixels: the model's own reference point, or the centre of an image.
  Point2D reference;
  HostBufferHolder pixels;
  HostBufferHolder careMask;

  bool IsComplete() const { return pixels && careMask; }
};

// Starts with every pixel counting, which is already the final mask for an image source. The
// holder is empty if the allocation fails.
HostBufferHolder AllocFullCareMask(PixelSize size) {
  HostBufferHolder mask(HostBufAlloc2d(size));
  if (mask) HostBufClear(mask.Id(), kCare);
  return mask;
}

Pattern PatternOfModel(KovId model) {
  const PixelSize size = InquireModelSize(model);
  Pattern pattern{size,
                  {InquireReal(model, K_INQUIRE_REFERENCE_X), InquireReal(model, K_INQUIRE_REFERENCE_Y)},
                  HostBufferHolder(HostBufAlloc2d(size)),
                  AllocFullCareMask(size)};
  const auto copies = [&](const HostBufferHolder& image, int64_t control) {
    return image && !Failed(CopyModelToImage(EngineHandleOf(model), image.Id(), control));
  };
  // The empty Pattern fails IsComplete, so a failed copy and a failed allocation reach the caller
  // in the same way.
  if (!copies(pattern.pixels, 0) || !copies(pattern.careMask, model_copy::kMarkDontCare | kDontCare)) return {};
  return pattern;
}

Pattern PatternOfImage(KovId image) {
  const PixelSize size = ImageSize(image);
  return {size, CentreOf(size), GetUsableImage(image), AllocFullCareMask(size)};
}

KovId CreateRotatedModelObject(KovId system, const Pattern& pattern, const Rotation& rotation) {
  EngineHandle handle = kNoEngineHandle;
  const PixelRect whole{0, 0, pattern.size.width, pattern.size.height};
  const Status status =
      BuildRotatedModelData(pattern.pixels.Id(), pattern.careMask.Id(), whole, rotation.angle, rotation.size, handle);
  ReportEngineError(status);
  return Failed(status) ? K_NULL : RegisterModelObject(NewModelObject(system, handle));
}

void CarryReferencePoint(const Pattern& pattern, KovId copy, const Rotation& rotation) {
  // The size is asked of the finished copy, since turning can change it.
  const PixelSize size = InquireModelSize(copy);
  Point2D point = RotatePointIntoCopy(pattern.reference, pattern.size, size, rotation.angle);
  // In a copy 100 pixels wide, an x of 104.2 is pulled back to 99. A child keeps 104.2, because
  // moving the point would shift the positions it reports for the source.
  if (rotation.role == RotatedRole::kStandalone) {
    point.x = std::clamp(point.x, 0.0, static_cast<double>(size.width - 1));
    point.y = std::clamp(point.y, 0.0, static_cast<double>(size.height - 1));
  }
  KpatSetCenter(copy, point.x, point.y);
}

void CopyParameters(KovId source, KovId copy, std::initializer_list<int64_t> parameters) {
  for (const int64_t parameter : parameters) KpatSetSearchParameter(copy, parameter, InquireReal(source, parameter));
}

void CopyAngleSettings(KovId source, KovId copy) {
  // With the switch off nothing is copied, and the new model keeps the angle settings it was
  // created with.
  if (InquireInteger(source, K_ANGLE_SWITCH) != K_ON) return;
  for (const int64_t setting : {K_ANGLE_SWITCH, K_ANGLE_START, K_ANGLE_RANGE_BELOW, K_ANGLE_RANGE_ABOVE, K_ANGLE_STEP,
                                K_ANGLE_ACCURACY, K_ANGLE_REFINE_WINDOW, K_ANGLE_INTERPOLATION}) {
    KpatSetAngle(copy, setting, InquireReal(source, setting));
  }
}

void CopySettings(KovId source, KovId copy, RotatedRole role) {
  SetSearchWindow(copy, InquireSearchWindow(source));
  KpatSetNumber(copy, InquireInteger(source, K_INQUIRE_NUMBER));
  KpatSetAccuracy(copy, InquireInteger(source, K_INQUIRE_ACCURACY));
  KpatSetSpeed(copy, InquireInteger(source, K_INQUIRE_SPEED));
  CopyParameters(source, copy,
                 {K_PARAM_SOURCE_X, K_PARAM_SOURCE_Y, K_PARAM_FIRST_LEVEL, K_PARAM_LAST_LEVEL, K_PARAM_LEVEL_STEP,
                  K_PARAM_PRUNING, K_PARAM_BORDER_MODE});
  if (role == RotatedRole::kStandalone) CopyAngleSettings(source, copy);
  // Comes after accuracy, speed, levels and pruning, because changing any of these in the model
  // record undoes preprocessing. The acceptance, certainty and margins set below do not, so they
  // can follow.
  if (InquireInteger(source, K_INQUIRE_PREPROCESSED) != 0) KpatPreprocModel(K_NULL, copy, K_DEFAULT);

  KpatSetAcceptance(copy, InquireReal(source, K_INQUIRE_ACCEPTANCE));
  KpatSetCertainty(copy, InquireReal(source, K_INQUIRE_CERTAINTY));
  CopyParameters(source, copy, {K_PARAM_MARGIN_X, K_PARAM_MARGIN_Y});
}

void SetOrientationAndAllowances(KovId source, KovId copy, double angle) {
  // The model angle runs against the turn: a copy turned by 30 degrees gets 330, and one turned by
  // -30 gets 390, normalised to 30. A turn of 0 gives 360, which becomes 0.
  double orientation = kDegreesPerTurn - angle;
  NormalizeAngleTurns(orientation);
  KpatSetSearchParameter(copy, K_PARAM_MODEL_ANGLE, orientation);
  for (const int64_t parameter : {K_PARAM_INTERMEDIATE_SCORE, K_PARAM_EXTRA_PEAKS}) {
    // An image has no such settings to inquire, so it gets 0 for both.
    const int64_t value = IsModel(source) ? InquireInteger(source, parameter) : 0;
    KpatSetSearchParameter(copy, parameter, static_cast<double>(value));
  }
}

}  // namespace

KovId AllocRotatedModelCore(KovId system, KovId source, const Rotation& rotation) {
  if (!CheckSystemMayAllocate()) return K_NULL;
  const Pattern pattern = IsModel(source) ? PatternOfModel(source) : PatternOfImage(source);
  if (!pattern.IsComplete()) {
    ReportNoTemporaryBuffer();
    return K_NULL;
  }
  const KovId copy = CreateRotatedModelObject(system, pattern, rotation);
  if (copy == K_NULL) return K_NULL;

  CarryReferencePoint(pattern, copy, rotation);
  if (IsModel(source)) CopySettings(source, copy, rotation.role);
  SetOrientationAndAllowances(source, copy, rotation.angle);
  return copy;
}

KovId AllocRotatedModelFromImage(KovId system, KovId image, KovId mask, double angle, int64_t interpolation,
                                 int64_t modelType) {
  const PixelSize size = SizeAfterRotation(ImageSize(image), angle, RotatedSizeOf(interpolation));
  const HostBufferHolder turnedImage(HostBufAlloc2d(size));
  const HostBufferHolder turnedMask(HostBufAlloc2d(size));
  // The caller's image stays as it is.
  HostBufferHolder raised;
  // The raised image is allocated just when there is no mask; otherwise its holder stays empty and
  // unused.
  if (!turnedImage || !turnedMask || (mask == K_NULL && !raised.Alloc(ImageSize(image)))) {
    ReportNoTemporaryBuffer();
    return K_NULL;
  }

  const Sampling sampling{InterpolationOfMode(interpolation), Outside::kZero};
  // Raising 0 to 1 before the turn leaves 0 to mean uncovered: pixels 0 and 200 become 1 and 200,
  // while the corners are filled with 0. The mask is then read off the turned image by writing
  // kCare where it is not 0.
  if (mask == K_NULL) HostImMatrixOp(image, raised.Id(), Replacement::kZeros, 1);
  HostImRotate(mask == K_NULL ? raised.Id() : image, turnedImage.Id(), angle, sampling);
  if (mask == K_NULL) {
    HostImMatrixOp(turnedImage.Id(), turnedMask.Id(), Replacement::kNonZeros, kCare);
  } else {
    // Uses the same angle and sampling as the image, so that mask and pixels stay aligned.
    HostImRotate(mask, turnedMask.Id(), angle, sampling);
  }

  const KovId model = KpatAllocModel(system, turnedImage.Id(), 0, 0, size.width, size.height, modelType, nullptr);
  if (model != K_NULL) KpatSetDontCare(model, turnedMask.Id(), 0, 0, kDontCare);
  return model;
}

// The y axis points down, hence the signs: (1, 0) turned by 90 degrees becomes (0, -1), which is
// up on screen.
Point2D TurnOnScreen(Point2D vector, double angle) {
  const auto [sine, cosine] = SineCosineOfDegrees(angle);
  return {vector.x * cosine + vector.y * sine, -vector.x * sine + vector.y * cosine};
}

// Each centre comes from its own size, so the point stays right when the copy is larger than the
// source.
Point2D RotatePointIntoCopy(Point2D point, PixelSize source, PixelSize copy, double angle) {
  return TurnOnScreen(point - CentreOf(source), angle) + CentreOf(copy);
}

// -450 degrees is -1.25 turns: the fraction gives -90, which becomes 270, and -1 is returned. The
// angle must be finite.
int64_t NormalizeAngleTurns(double& angle) {
  const double turns = angle / kDegreesPerTurn;
  const double withinTurn = (turns - std::trunc(turns)) * kDegreesPerTurn;
  const double positive = withinTurn < 0 ? withinTurn + kDegreesPerTurn : withinTurn;
  // Adding a full turn to a tiny negative angle can round to exactly 360, which would fall outside
  // the half-open range.
  angle = positive == kDegreesPerTurn ? 0 : positive;
  return Truncate(turns);
}

}  // namespace kov::pat
