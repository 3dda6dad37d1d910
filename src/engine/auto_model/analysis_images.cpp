/*
 * Derives three images from one area of the source, and measures mean greys through a histogram.
 * The area is first opened as a view; a copy of it is smoothed and reduced, then the view itself
 * is reduced, and the local contrast comes from the smoothed result. An empty holder passes
 * through these steps as an empty holder, so failure is tested once at the end.
 */
#include "engine/auto_model/analysis_images.h"

#include <utility>

namespace kov::pat {
namespace {

constexpr int kSmoothingPasses = 3;

HostBufferHolder AllocWorkBuffer(PixelSize size) {
  HostBufferHolder buffer(HostBufAlloc2d(size));
  if (!buffer && HostAppInquire(AppItem::kAllocationPolicy) == kRetryFailedAllocations) {
    // The first attempt's error is cleared, so that it does not stay pending if the second one
    // succeeds.
    HostClearError();
    buffer.Alloc(size);
  }
  return buffer;
}

// Leaves the destination's outermost pixels as they are. Returns false when memory runs out.
bool FilterInterior(KovId source, KovId destination, Filter filter) {
  const PixelRect interior{1, 1, ImageWidth(source) - 2, ImageHeight(source) - 2};
  // An image less than 3 pixels wide or high has no interior. That counts as success, with the
  // destination untouched.
  if (interior.width < 1 || interior.height < 1) return true;
  const ChildBufferHolder from(source, interior);
  const ChildBufferHolder to(destination, interior);
  if (!from || !to) return false;
  HostImConvolve(from.Id(), to.Id(), filter);
  return true;
}

// These three give an empty holder for an empty one, and when memory runs out.

HostBufferHolder Smoothed(const HostBufferHolder& image) {
  HostBufferHolder smoothed = image ? AllocWorkBuffer(ImageSize(image.Id())) : HostBufferHolder();
  if (!smoothed) return {};
  // The filter never writes the outermost pixels, so they must get their greys from this copy. It
  // also keeps the in-place passes off the caller's image.
  HostBufCopy(image.Id(), smoothed.Id());
  for (int pass = 0; pass < kSmoothingPasses; ++pass) {
    if (!FilterInterior(smoothed.Id(), smoothed.Id(), Filter::kSmooth)) return {};
  }
  return smoothed;
}

HostBufferHolder Reduced(HostBufferHolder image, const AnalysisLayout& layout) {
  // The holder itself is handed on, so without reduction `sharp` stays a view of the source.
  if (!image || !layout.IsReduced()) return image;
  HostBufferHolder reduced = AllocWorkBuffer(layout.ReducedSize());
  const double factor = 1 / layout.reduction;
  if (reduced) HostImPointOp(image.Id(), reduced.Id(), factor, factor, Interpolation::kNearest);
  return reduced;
}

HostBufferHolder LocalContrast(const HostBufferHolder& image) {
  HostBufferHolder contrast = image ? AllocWorkBuffer(ImageSize(image.Id())) : HostBufferHolder();
  if (!contrast || !FilterInterior(image.Id(), contrast.Id(), Filter::kLocalContrast)) return {};
  return contrast;
}

}  // namespace

std::optional<AnalysisImages> PrepareAnalysisImages(KovId image, const AnalysisLayout& layout) {
  HostBufferHolder view(HostBufChild2d(image, layout.Area()));
  AnalysisImages images;
  images.smoothed = Reduced(Smoothed(view), layout);
  // This must follow the smoothing, for it gives the view away.
  images.sharp = Reduced(std::move(view), layout);
  images.detail = LocalContrast(images.smoothed);
  // A missing smoothed image shows up as a missing `detail`, so it needs no test here.
  if (!images.sharp || !images.detail) return std::nullopt;
  return images;
}

std::optional<double> MeanOf(KovId image, const PixelRect& area) {
  const ChildBufferHolder view(image, area);
  const HostIdHolder<HostImFreeResult> histogram(HostImAllocHistogram());
  if (!view || !histogram) return std::nullopt;

  HostImHistogram(view.Id(), histogram.Id());
  int64_t sum = 0;
  int64_t grey = 0;
  // The index of an entry is its grey: three pixels of 10 and one of 50 sum to 80, a mean of 20.
  // The area must not be empty, since its size is the divisor.
  for (const int64_t count : HostImGetResult(histogram.Id())) sum += grey++ * count;
  return static_cast<double>(sum) / static_cast<double>(area.width * area.height);
}

}  // namespace kov::pat
