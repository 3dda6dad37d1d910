/*
 * Stores an image's region and calibration and resolves them through its chain of parents. Lookups
 * start at the image itself and stop at the first holder, so a child's own setting hides its
 * parent's.
 */
#include "host/images/annotations.h"

#include <utility>

#include "host/runtime/registry.h"

namespace kov::host {

// The parent must not be null. Origins add up: offset (5, 5) in a parent at (10, 20) gives (15,
// 25).
Annotations::Annotations(std::shared_ptr<const Annotations> parent, PixelPoint offset)
    : parent_(std::move(parent)), origin_{parent_->origin_.x + offset.x, parent_->origin_.y + offset.y} {}

Annotations::~Annotations() { SetRegion(K_NULL); }

void Annotations::SetRegion(KovId list) {
  // The new id is in place before the old list is unregistered.
  if (const KovId replaced = std::exchange(region_, list); replaced != K_NULL) Unregister(replaced);
}

KovId Annotations::Region() const {
  for (const Annotations* holder = this; holder != nullptr; holder = holder->parent_.get()) {
    if (holder->region_ != K_NULL) return holder->region_;
  }
  return K_NULL;
}

std::optional<Calibration> Annotations::FindCalibration() const {
  for (const Annotations* holder = this; holder != nullptr; holder = holder->parent_.get()) {
    if (holder->calibration_.has_value()) {
      // Shifts the calibration by the distance to its holder: with origins at x = 15 and 10, pixel
      // 0 here is the holder's pixel 5.
      return holder->calibration_->SeenFrom({origin_.x - holder->origin_.x, origin_.y - holder->origin_.y});
    }
  }
  return std::nullopt;
}

}  // namespace kov::host
