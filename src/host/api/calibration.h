// Calibrations: mappings from pixels to world units, carried by images and handed on to results.
#pragma once

#include <limits>

#include "host/api/basics.h"

namespace kov {

// Links a copy of the image's calibration, with a child's offset included, to the result's id. An image without one
// clears the link.
KOV_API void HostCalibrationLink(KovId result, KovId image);

enum class CalibrationItem : int64_t {
  kCalibration = 4,    // the id that the object's calibration was copied from (it may be freed by now), or 0
  kIsCalibrated = 19,  // 1 or 0; for object 0, whether the host knows calibrations at all: 1
};

// The object is an image or a result. Any other id answers 0, without a report.
KOV_API int64_t HostCalibrationLink(KovId object, CalibrationItem item);

// Whether the image is calibrated.
inline bool HostCalInquire(KovId image) { return HostCalibrationLink(image, CalibrationItem::kCalibration) != 0; }

enum class CalDirection : int64_t { kToWorld = 0x40001, kToPixel = 0x40002 };

// Both coordinates of a point that has no counterpart.
inline constexpr double kUnconvertible = std::numeric_limits<double>::max();

// Converts points by the calibration of an image or a result, in place if wanted. Without one they stay as they are.
KOV_API void HostCalTransformFn(KovId object, CalDirection direction, int64_t count, const double* xs, const double* ys,
                                double* convertedXs, double* convertedYs);

// From pixels to world units.
inline RealPoint HostCalTransformPoint(KovId object, RealPoint pixel) {
  RealPoint world;
  HostCalTransformFn(object, CalDirection::kToWorld, 1, &pixel.x, &pixel.y, &world.x, &world.y);
  return world;
}

}  // namespace kov
