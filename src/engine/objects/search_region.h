// Turns an image's region into something that the engine can search: a buffer, and a window in it.
//
// An upright rectangle is only a window on the image. For a turned one the image is turned into a work buffer in which
// the rectangle is upright, and what is found there is mapped back.
#pragma once

#include <array>
#include <span>

#include "engine/search/region_mapping.h"
#include "foundation/geometry/box4.h"
#include "foundation/geometry/rotated_rect.h"
#include "foundation/resources/host_id_holder.h"
#include "host/host_api.h"

namespace kov::pat {

enum class RegionSetup {
  kReady,
  kEmpty,    // the rectangle covers no pixel; nothing was reported
  kRefused,  // reported
};

// Lives for one find. The image and its region are only read.
class SearchRegion {
 public:
  [[nodiscard]] RegionSetup Setup(KovId image);
  // Like Setup, but the work buffer holds only the rectangle, and the window is all of it. An empty one is refused.
  [[nodiscard]] RegionSetup SetupCropped(KovId image);
  // Frees the work buffer and forgets the region.
  void Reset() { *this = {}; }
  // Frees the work buffer only: the way back to the image stays.
  void ResetHolder() { workBuffer_.Free(); }
  // Takes over the other's way back to its image, but not its buffer.
  void CopyFrom(const SearchRegion& other);

  // The image itself if it has no region in use. Searches in it do not apply the region again.
  KovId WorkBuffer() const { return workBuffer_.Id(); }
  bool IsInUse() const { return isInUse_; }

  // While the region is in use: its rectangle, and the corners of the image, both in the work buffer.
  const PixelRect& Window() const { return window_; }
  const std::array<Point2D, 4>& ImageOutline() const { return imageOutline_; }

  // From the work buffer back to the image; null unless the region is in use.
  const RegionMapping* Mapping() const { return isInUse_ ? &mapping_ : nullptr; }

  // Matrices are in the order (a, b, tx, c, d, ty). The result applies `matrix` first, and then leads from the work
  // buffer to the image or, in the second, from the image to the work buffer.
  void ComposeFloatMatrix(std::span<const float, 6> matrix, std::span<float, 6> composed) const;
  void ComposeInverseFloatMatrix(std::span<const float, 6> matrix, std::span<float, 6> composed) const;

 private:
  using SetupStep = RegionSetup (SearchRegion::*)(KovId image, const RotatedRect& rect);

  RegionSetup SetupWith(SetupStep step, KovId image, double uprightTolerance);
  RegionSetup WindowOnImage(KovId image, const RotatedRect& rect);
  RegionSetup CropOfImage(KovId image, const RotatedRect& rect);
  RegionSetup TakeChild(KovId image, const PixelRect& area);
  RegionSetup TakeTurnedCopy(KovId image, const Affine2D& imageToWork, PixelSize size, double background);

  HostBufferHolder workBuffer_;
  bool isInUse_ = false;
  RegionMapping mapping_;
  PixelRect window_;
  std::array<Point2D, 4> imageOutline_;
};

// Whether a find can go on in the cropped region of `image`; if not, it has reported why.
inline bool SetupSearchRegionCropped(SearchRegion& region, KovId image) {
  return region.SetupCropped(image) == RegionSetup::kReady;
}

}  // namespace kov::pat
