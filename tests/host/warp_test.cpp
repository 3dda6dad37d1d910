/*
 * Compares the host's warping, rotating and resizing with results worked out independently. The
 * random trials run HostImWarp through Warped, check it pixel by pixel against ReferencePixel, a
 * direct evaluation built on Weight, and then demand the same bytes with the features masked to 0.
 * The other tests use cases with exact answers: quarter turns, shifts of a three-pixel row,
 * halving and a scale of one third.
 */
#include <algorithm>
#include <cmath>

#include "host_test.h"
#include "support/guarded_buffer.h"

namespace kov::test {
namespace {

using Warps = HostTest;
using Matrix = std::array<double, 9>;

constexpr Interpolation kInterpolations[] = {Interpolation::kNearest, Interpolation::kBilinear,
                                             Interpolation::kBicubic};

HostImage MatrixBuffer(const Matrix& matrix) {
  HostImage buffer(HostBufAlloc2d({3, 3}, PixelType::kDouble, BufferUse::kArray));
  HostBufPut(buffer, matrix.data(), sizeof matrix);
  return buffer;
}

// The weight of a pixel at a distance from the sample.
double Weight(Interpolation interpolation, double distance) {
  const double d = std::abs(distance);
  // Half open, so that a sample midway between two pixels takes exactly one of them: at 2.5,
  // column 3 has distance 0.5 and weight 1, column 2 has -0.5 and weight 0.
  if (interpolation == Interpolation::kNearest) return distance > -0.5 && distance <= 0.5 ? 1 : 0;
  if (interpolation == Interpolation::kBilinear) return std::max(0.0, 1 - d);
  // The cubic weights sum to 1: midway between pixels the distances 0.5 and 1.5 occur twice each
  // and give 0.5625 and -0.0625. The negative part is why ReferencePixel has to clamp its sum.
  return d < 1 ? 1.5 * d * d * d - 2.5 * d * d + 1 : d < 2 ? -0.5 * d * d * d + 2.5 * d * d - 4 * d + 2 : 0;
}

double ReferencePixel(const ImageDescriptor& source, const Matrix& m, Interpolation interpolation, int x, int y,
                      double outside) {
  const double w = m[6] * x + m[7] * y + m[8];
  const double u = (m[0] * x + m[1] * y + m[2]) / w;
  const double v = (m[3] * x + m[4] * y + m[5]) / w;
  // Written as a negated conjunction so that a NaN coordinate, for which the comparisons are
  // false, also counts as outside.
  if (!(u >= -0.5 && u + 0.5 < source.width && v >= -0.5 && v + 0.5 < source.height)) return outside;
  double sum = 0;
  // Five rows and columns cover the widest support: at 3.7 they are 1 to 5, and the cubic needs 2
  // to 5.
  for (int64_t row = Truncate(v) - 2; row <= Truncate(v) + 2; ++row) {
    for (int64_t column = Truncate(u) - 2; column <= Truncate(u) + 2; ++column) {
      const int64_t at = std::clamp<int64_t>(row, 0, source.height - 1) * source.pitch +
                         std::clamp<int64_t>(column, 0, source.width - 1);
      sum += source.pixels[at] * Weight(interpolation, column - u) * Weight(interpolation, row - v);
    }
  }
  return std::clamp(sum, 0.0, 255.0);
}

constexpr int kWidth = 53;
constexpr int kHeight = 31;
constexpr uint8_t kBackground = 77;

Bytes Warped(KovId source, const Matrix& matrix, Sampling sampling) {
  const GuardedBuffer memory(kWidth * kHeight);
  const HostImage destination(KovImageWrap(memory.Data(), kWidth, kHeight, kWidth));
  HostBufClear(destination, kBackground);
  HostImWarp(source, destination, MatrixBuffer(matrix), sampling);
  return destination.Pixels();
}

TEST_F(Warps, AgreeWithPlainInterpolationOnEveryPathAndStayInTheirMemory) {
  // Rounding to a byte, and weights of 11 bits on the steepest possible slopes.
  constexpr double kTolerance = 0.5 + 0.4;
  std::mt19937 random(3);
  const auto between = [&](double low, double high) { return std::uniform_real_distribution(low, high)(random); };
  for (int trial = 0; trial < 120; ++trial) {
    const int64_t width = 1 + random() % 60;
    const int64_t height = 1 + random() % 40;
    const GuardedBuffer memory(width * height,
                               trial % 2 == 0 ? GuardedBuffer::Guard::kAfter : GuardedBuffer::Guard::kBefore);
    std::ranges::copy(RandomBytes(width * height, trial), memory.Data());
    const HostImage source(KovImageWrap(memory.Data(), width, height, width));

    Matrix m = {between(-1.3, 1.3), between(-1, 1), 0, between(-1, 1), between(-1.3, 1.3), 0, 0, 0, 1};
    if (trial % 5 == 0) m[1] = m[3] = 0;
    // With -0.03 the divisor 1 - 0.03 * x changes sign between x = 33 and 34, so a perspective
    // trial can also cross the line where the mapping has no finite value.
    if (trial % 7 == 0) m[6] = between(-0.03, 0.03);
    // Picks the offsets so that, without perspective, the middle of the destination lands inside
    // the source; otherwise a trial could see nothing but outside pixels.
    m[2] = between(0, width) - m[0] * kWidth / 2 - m[1] * kHeight / 2;
    m[5] = between(0, height) - m[3] * kWidth / 2 - m[4] * kHeight / 2;
    const Outside outside = trial % 3 == 0 ? Outside::kUntouched : Outside::kZero;

    for (const Interpolation interpolation : kInterpolations) {
      SCOPED_TRACE(testing::Message() << "trial " << trial << ", mode " << static_cast<int>(interpolation));
      const Bytes pixels = Warped(source, m, {interpolation, outside});
      for (int i = 0; i < kWidth * kHeight; ++i) {
        const double expected = ReferencePixel(*HostImageDescriptor(source), m, interpolation, i % kWidth, i / kWidth,
                                               outside == Outside::kZero ? 0 : kBackground);
        ASSERT_NEAR(pixels[i], expected, kTolerance) << "at " << i % kWidth << ", " << i / kWidth;
      }
      const FeatureMaskScope plain(0);
      ASSERT_EQ(Warped(source, m, {interpolation, outside}), pixels);
    }
  }
}

TEST_F(Warps, QuarterTurnsArePermutations) {
  for (const Interpolation interpolation : kInterpolations) {
    const HostImage original = RandomImage(37, 20);
    HostImage expected(37, 20, original.Pixels());
    // expected gains one quarter turn per pass, so the angles must keep this order: the third pass
    // stands at 270 degrees, which is -90, and the fourth is back at the original.
    for (const double degrees : {90, 180, -90, 360}) {
      // Counter-clockwise on screen, the right-hand column becomes the top row.
      const auto [width, height] = ImageSize(expected);
      Bytes turned;
      for (int64_t x = width - 1; x >= 0; --x) {
        for (int64_t y = 0; y < height; ++y) turned.push_back(expected.At(x, y));
      }
      expected = HostImage(height, width, turned);

      const HostImage rotated(height, width);
      HostImRotate(original, rotated, degrees, {interpolation});
      EXPECT_EQ(rotated.Pixels(), turned) << degrees;

      const HostImage warped(height, width);
      const HostImage matrix(HostBufAlloc2d({3, 3}, PixelType::kFloat, BufferUse::kArray));
      // Takes the centre of the 37 by 20 source, (18, 9.5), to the origin, turns there and moves
      // on to the destination's centre, (9.5, 18) in the first pass. Height comes first in that
      // last step because the destination is height pixels wide.
      HostGenTransform(K_NULL, matrix, TransformStep::kTranslate, -18, -9.5);
      HostGenTransform(matrix, matrix, TransformStep::kRotate, degrees);
      HostGenTransform(matrix, matrix, TransformStep::kTranslate, (height - 1) / 2.0, (width - 1) / 2.0);
      HostImWarp(original, warped, matrix, {interpolation});
      EXPECT_EQ(warped.Pixels(), turned) << degrees;
    }
  }
}

TEST_F(Warps, TwoRowMatricesMapToTheSourceWhoseEdgesAreHalfOpenEvenInPlace) {
  const HostImage matrix(HostBufAlloc2d({3, 2}, PixelType::kFloat, BufferUse::kArray));
  const auto shifted = [&](float dx, Interpolation interpolation) {
    const float elements[] = {1, 0, dx, 0, 1, 0};
    HostBufPut(matrix, elements, sizeof elements);
    const HostImage image(3, 1, Bytes{10, 21, 30});
    HostImWarp(image, image, matrix, {interpolation});
    return image.Pixels();
  };
  // The samples lie at -1.5, -0.5 and 0.5: the first is outside, -0.5 still belongs to column 0,
  // and the tie at 0.5 goes to column 1.
  EXPECT_EQ(shifted(-1.5, Interpolation::kNearest), (Bytes{0, 10, 21}));
  EXPECT_EQ(shifted(-0.5, Interpolation::kBilinear), (Bytes{10, 16, 26}));
  // The last sample, 2.5, is exactly the upper edge of three pixels and already outside; the
  // others give 15.5 and 25.5, rounded up.
  EXPECT_EQ(shifted(0.5, Interpolation::kBilinear), (Bytes{16, 26, 0}));
  for (const float wild : {1e30F, -HUGE_VALF, NAN}) EXPECT_EQ(shifted(wild, Interpolation::kBicubic), Bytes(3));
}

TEST_F(Warps, ResizingAveragesWhenHalvingAndRepeatsTheEdge) {
  const HostImage source = RandomImage(40, 6);
  const HostImage half(20, 3);
  HostImPointOp(source, half, 0.5, 0, Interpolation::kBilinear);
  for (int y = 0; y < 6; y += 2) {
    for (int x = 0; x < 40; x += 2) {
      const int sum = source.At(x, y) + source.At(x + 1, y) + source.At(x, y + 1) + source.At(x + 1, y + 1);
      ASSERT_EQ(half.At(x / 2, y / 2), (sum + 2) / 4);
    }
  }

  const HostImage row(7, 1, Bytes{1, 2, 3, 4, 5, 6, 7});
  // Pixel x samples (x + 0.5) * 3 - 0.5, that is 1, 4, 7 and so on; from 7 on, the last column, 6,
  // is repeated.
  HostImPointOp(row, row, 1.0 / 3, 1, Interpolation::kNearest);
  EXPECT_EQ(row.Pixels(), (Bytes{2, 5, 7, 7, 7, 7, 7}));
  HostImPointOp(row, row, 0, 0, Interpolation::kNearest);
  EXPECT_EQ(TakeError(), ErrorCode::kInvalidParameter);
}

}  // namespace
}  // namespace kov::test
