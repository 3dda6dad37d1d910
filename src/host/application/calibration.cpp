// kov.h: calibration.
#include "host/application/application_call.h"
#include "host/images/buffer.h"

using namespace kov;
using namespace kov::host;

namespace {

// Keeps a pixel-to-world homography and its inverse behind one id and hands both to images. The
// inverse is worked out once, on allocation, so later users find both directions ready and a
// matrix without an inverse gets no id.
struct CalibrationObject : Object {
  static constexpr ObjectType kType = ObjectType::kCalibration;
  static constexpr const wchar_t* kWrongId = L"The id does not name a calibration.";

  CalibrationObject(const Homography& pixelToWorld, const Homography& worldToPixel)
      : Object(kType), toWorld(pixelToWorld), toPixel(worldToPixel) {}

  Homography toWorld;
  Homography toPixel;
};

// K_NULL is accepted here and gives an empty optional, which SetCalibration then receives instead
// of a calibration; another id is looked up.
std::optional<Calibration> CopyOf(KovId calibration) {
  if (calibration == K_NULL) return std::nullopt;
  const auto& object = Get<CalibrationObject>(calibration);
  return Calibration{calibration, object.toWorld, object.toPixel};
}

}  // namespace

KovId KovCalibrationAlloc(const double pixelToWorld[9]) {
  return ApplicationCall([&] {
    Require(pixelToWorld != nullptr, L"The matrix is null.");
    Homography toWorld;
    std::copy_n(pixelToWorld, toWorld.m.size(), toWorld.m.begin());
    // Checked before it is dereferenced for Register: a singular matrix, such as nine zeros,
    // yields no inverse.
    const std::optional<Homography> toPixel = toWorld.Inverse();
    Require(toPixel.has_value(), L"The matrix of a calibration must be invertible.");
    return Register(std::make_unique<CalibrationObject>(toWorld, *toPixel));
  });
}

void KovCalibrationFree(KovId calibration) {
  ApplicationCall([&] { Free<CalibrationObject>(calibration); });
}

void KovImageSetCalibration(KovId image, KovId calibration) {
  ApplicationCall([&] { Get<Buffer>(image).Notes().SetCalibration(CopyOf(calibration)); });
}
