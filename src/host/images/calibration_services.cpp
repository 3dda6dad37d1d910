/*
 * Finds the calibration that belongs to an image or a module's result, copies it from an image to
 * a result, and converts points with it. Images keep theirs in their annotations, results in a
 * field of their own, and CalibrationOf hides the difference from the services.
 */
#include <cmath>

#include "host/api/calibration.h"
#include "host/images/buffer.h"
#include "host/runtime/module_object.h"

namespace kov {

using namespace host;

namespace {

std::optional<Calibration> CalibrationOf(KovId object) {
  if (const auto* image = Find<Buffer>(object)) return image->Notes().FindCalibration();
  const auto* result = Find<ModuleObject>(object);
  return result != nullptr ? result->calibration : std::nullopt;
}

// A homography divides, so some points have no finite image. If either coordinate fails, both
// become kUnconvertible, so no half-converted point comes out.
RealPoint Convert(const Homography& mapping, RealPoint point) {
  const RealPoint converted = mapping.Apply(point);
  return std::isfinite(converted.x) && std::isfinite(converted.y) ? converted
                                                                  : RealPoint{kUnconvertible, kUnconvertible};
}

}  // namespace

void HostCalibrationLink(KovId result, KovId image) {
  // Copies the state of this moment: an image without calibration clears the result's, and later
  // changes to the image do not follow.
  Serve([&] { Get<ModuleObject>(result).calibration = Get<Buffer>(image).Notes().FindCalibration(); });
}

int64_t HostCalibrationLink(KovId object, CalibrationItem item) {
  const std::optional<Calibration> calibration = CalibrationOf(object);
  // K_NULL counts as calibrated, although it has no source.
  if (item == CalibrationItem::kIsCalibrated) return object == K_NULL || calibration.has_value();
  return calibration.has_value() ? calibration->source : K_NULL;
}

void HostCalTransformFn(KovId object, CalDirection direction, int64_t count, const double* xs, const double* ys,
                        double* convertedXs, double* convertedYs) {
  Serve([&] {
    Require(Find<Buffer>(object) != nullptr || Find<ModuleObject>(object) != nullptr,
            L"The id does not name an image or result.");
    const bool hasArrays = xs != nullptr && ys != nullptr && convertedXs != nullptr && convertedYs != nullptr;
    Require(count == 0 || (count > 0 && hasArrays), L"Invalid arrays of points.");
    // Without a calibration, the mappings of a default one are used.
    const Calibration calibration = CalibrationOf(object).value_or(Calibration{});
    const Homography& mapping = direction == CalDirection::kToWorld ? calibration.toWorld : calibration.toPixel;
    for (int64_t i = 0; i < count; ++i) {
      // Both inputs are read before either output is written, so points may be converted in place.
      const RealPoint converted = Convert(mapping, {xs[i], ys[i]});
      convertedXs[i] = converted.x;
      convertedYs[i] = converted.y;
    }
  });
}

}  // namespace kov
