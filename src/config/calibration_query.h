#pragma once

#include <optional>

#include "host/host_api.h"

namespace kov::pat {

// Answers two questions about an image or a result, and asks the host each of them at most once.
class CalibrationQuery {
 public:
  explicit CalibrationQuery(KovId objectId) : objectId_(objectId) {}

  bool HasCalibration() { return (calibration_ ? *calibration_ : FetchCalibration()) != K_NULL; }

  // An object that is known to have no calibration is not asked about again.
  bool IsCalibrated() {
    if (calibration_ == K_NULL) return false;
    return calibratedState_ ? *calibratedState_ : FetchState();
  }

  // These two ask the host every time, and renew what is remembered.
  KovId FetchCalibration() {
    return calibration_.emplace(HostCalibrationLink(objectId_, CalibrationItem::kCalibration));
  }
  bool FetchState() {
    return calibratedState_.emplace(HostCalibrationLink(objectId_, CalibrationItem::kIsCalibrated) == 1);
  }

 private:
  KovId objectId_;
  std::optional<KovId> calibration_;
  std::optional<bool> calibratedState_;
};

}  // namespace kov::pat
