// Models that are made by turning another model, or an image.
#pragma once

#include <cstdint>

#include "engine/model/model_data.h"
#include "engine/model/warper.h"
#include "engine/objects/pat_object.h"
#include "foundation/geometry/point2d.h"

namespace kov::pat {

enum class RotatedRole {
  kStandalone,  // takes over the source's angle settings; its reference point is kept within its pixels
  kChild,       // serves the source's angle search, so it has none itself and reports the very same point
};

// What an interpolation word asks for.
inline RotatedSize RotatedSizeOf(int64_t interpolation) {
  return (interpolation & K_SIZE_ANY_ANGLE) != 0 ? RotatedSize::kDiagonal : RotatedSize::kBoundingBox;
}

struct Rotation {
  double angle = 0;  // finite, in degrees
  RotatedSize size = RotatedSize::kBoundingBox;
  RotatedRole role = RotatedRole::kStandalone;
};

// The source is a live model, whose settings are taken over, or a live image. A copy of a preprocessed model is
// preprocessed. K_NULL after a report.
KovId AllocRotatedModelCore(KovId system, KovId source, const Rotation& rotation);

// Teaches a model of any type from the whole image turned, where `interpolation` may include K_SIZE_ANY_ANGLE. Pixels
// at which the mask is 0 are don't-care, as are the uncovered corners. Without a mask, the image's own black pixels
// are raised to 1 in the model, to tell them from those corners; the image is left as it is. K_NULL after a report.
KovId AllocRotatedModelFromImage(KovId system, KovId image, KovId mask, double angle, int64_t interpolation,
                                 int64_t modelType);

// Turns a vector counter-clockwise on screen, exactly at multiples of 90 degrees.
Point2D TurnOnScreen(Point2D vector, double angle);

// Where a point of a source comes to lie in a copy that is turned about the centre.
Point2D RotatePointIntoCopy(Point2D point, PixelSize source, PixelSize copy, double angle);

// Brings the angle into [0, 360) and returns the number of whole turns that it held. It counts in turns, so an angle
// that is already there may change in its last digits.
int64_t NormalizeAngleTurns(double& angle);

}  // namespace kov::pat
