#pragma once

#include <memory>
#include <optional>

#include "host/geometry/calibration.h"

namespace kov::host {

// What is attached to an image and seen by its children, which may outlive it: its region and its calibration.
class Annotations {
 public:
  Annotations() = default;
  // Of a child whose origin lies at `offset` in the parent.
  Annotations(std::shared_ptr<const Annotations> parent, PixelPoint offset);
  ~Annotations();
  Annotations(const Annotations&) = delete;
  Annotations& operator=(const Annotations&) = delete;

  // In the outermost parent.
  PixelPoint Origin() const { return origin_; }

  // Takes over the id of a graphic list, or K_NULL.
  void SetRegion(KovId list);
  void SetCalibration(const std::optional<Calibration>& calibration) { calibration_ = calibration; }

  // The image's own, or else that of the nearest parent that has one.
  KovId Region() const;
  std::optional<Calibration> FindCalibration() const;

 private:
  std::shared_ptr<const Annotations> parent_;
  PixelPoint origin_;
  KovId region_ = K_NULL;
  std::optional<Calibration> calibration_;
};

}  // namespace kov::host
