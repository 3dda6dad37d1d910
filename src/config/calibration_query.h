#pragma once

#include "host/host_api.h"

namespace kov::pat {

// Answers two questions about an image or a result, and asks the host each of them at most once.
class CalibrationQuery {
 public:
  explicit CalibrationQuery(KovId objectId) : objectId_(objectId) {}

  bool HasCalibration() { return (calibrationFetched_ ? calibration_ : FetchCalibration()) != K_NULL; }

  // An object that is known to have no calibration is not asked about again.
  bool IsCalibrated() {
    if (calibrationFetched_ && calibration_ == K_NULL) return false;
    return stateFetched_ ? calibratedState_ : FetchState();
  }

  // These two ask the host every time, and renew what is remembered.
  KovId FetchCalibration() {
    calibration_ = HostCalibrationLink(objectId_, CalibrationItem::kCalibration);
    calibrationFetched_ = true;
    return calibration_;
  }

  bool FetchState() {
    calibratedState_ = HostCalibrationLink(objectId_, CalibrationItem::kIsCalibrated) == 1;
    stateFetched_ = true;
    return calibratedState_;
  }

 private:
  KovId objectId_;
  bool calibrationFetched_ = false;
  KovId calibration_ = K_NULL;
  bool stateFetched_ = false;
  bool calibratedState_ = false;
};

}  // namespace kov::pat
