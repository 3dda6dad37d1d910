/*
 * Turns an 8-bit image into a map of edge strength by sharpening it, taking the slopes in x and y,
 * combining them into a gradient magnitude and averaging that over 5 by 5 pixels. Two scratch
 * images carry the steps in between and are freed on return.
 */
#include "engine/overscan/edge_strength.h"

#include <array>
#include <cstdint>
#include <span>

#include "foundation/resources/host_id_holder.h"

namespace kov::pat {
namespace {

// Expects side * side weights. It does not own them, so they must outlive the convolution, as the
// constant tables below do.
struct Kernel {
  int64_t side = 0;
  std::span<const int8_t> weights;
  int64_t divisor = 1;
  bool takesMagnitude = false;
};

// The weights add up to 1, so flat areas keep their grey value. Those of the slopes add up to 0,
// so flat areas vanish there.
constexpr std::array<int8_t, 9> kSharpen = {0, -3, 0, -3, 13, -3, 0, -3, 0};
constexpr std::array<int8_t, 9> kSlopeX = {-1, 0, 1, -1, 0, 1, -1, 0, 1};
constexpr std::array<int8_t, 9> kSlopeY = {-1, -1, -1, 0, 0, 0, 1, 1, 1};
constexpr auto kMean = [] {
  std::array<int8_t, 25> ones{};
  ones.fill(1);
  return ones;
}();

constexpr int64_t kRepeatEdge = 0x1000061;

bool Convolve(KovId source, KovId destination, const Kernel& kernel, Outside border) {
  const HostBufferHolder buffer(HostBufAlloc2d({kernel.side, kernel.side}, PixelType::kInt8, BufferUse::kFilterKernel));
  if (!buffer) return false;
  HostBufPut(buffer.Id(), kernel.weights.data(), kernel.weights.size());
  // Without the magnitude, the negative response to an edge of one direction would be cut to 0 in
  // an 8-bit image.
  HostBufControl(buffer.Id(), BufItem::kKernelAbsolute, kernel.takesMagnitude ? K_ON : K_OFF);
  HostBufControl(buffer.Id(), BufItem::kKernelDivisor, kernel.divisor);
  HostBufControl(buffer.Id(), BufItem::kKernelSaturates, K_ON);
  HostBufControl(buffer.Id(), BufItem::kKernelBorder, border == Outside::kUntouched ? K_OFF : kRepeatEdge);
  HostImConvolve(source, destination, buffer.Id());
  return true;
}

}  // namespace

bool BuildEdgeStrengthImage(KovId source, KovId destination, Outside border) {
  const HostBufferHolder first(HostBufAlloc2d(ImageSize(source)));
  const HostBufferHolder second(HostBufAlloc2d(ImageSize(source)));
  // The order matters: the slope in x reads the sharpened image in `first` before the slope in y
  // overwrites it in place. The first failure skips the rest, and the destination is then still
  // unwritten.
  const bool hasSlopes = first && second && Convolve(source, first.Id(), {3, kSharpen}, border) &&
                         Convolve(first.Id(), second.Id(), {3, kSlopeX, 1, true}, border) &&
                         Convolve(first.Id(), first.Id(), {3, kSlopeY, 1, true}, border);
  if (!hasSlopes) return false;
  HostImGenerate(first.Id(), second.Id(), destination, Combination::kGradientMagnitude);
  // The divisor is the number of weights, 25, which makes the sum a mean.
  return Convolve(destination, destination, {5, kMean, std::ssize(kMean)}, border);
}

}  // namespace kov::pat
