/*
 * Checks filters, point operations and histograms on images of a few pixels, against values that
 * can be worked out by hand. Many calls use one image as both source and destination, so reading a
 * pixel already overwritten would change the result.
 */
#include "host_test.h"

namespace kov::test {
namespace {

using Filters = HostTest;

TEST_F(Filters, SmoothingAChildInPlaceReadsItsNeighboursFromTheParent) {
  const HostImage image(4, 3, Bytes{160, 0, 0, 0, 0, 0, 160, 0, 0, 0, 0, 0});
  const HostImage inner = image.Child({1, 1, 2, 1});
  // With weights 1 2 1, 2 4 2, 1 2 1 over 16, the first pixel gets (160 + 2 * 160) / 16 = 30, of
  // which the corner 160 lies outside the child. The second gets 4 * 160 / 16 = 40, and more if it
  // read the new 30.
  HostImConvolve(inner, inner, Filter::kSmooth);
  EXPECT_EQ(image.Pixels(), (Bytes{160, 0, 0, 0, 0, 30, 40, 0, 0, 0, 0, 0}));
}

TEST_F(Filters, LocalContrastAnswersToEdgesOfEitherSignAndDirection) {
  const Bytes steps = {10, 10, 30, 30, 10, 255};
  for (const PixelSize size : {PixelSize{6, 1}, PixelSize{1, 6}}) {
    const HostImage contrast(size.width, size.height);
    HostImConvolve(HostImage(size.width, size.height, steps), contrast, Filter::kLocalContrast);
    // Each value is twice the difference between the two neighbours, without its sign: 10 and 30
    // give 40, as do 30 and 10, while 30 and 255 saturate.
    EXPECT_EQ(contrast.Pixels(), (Bytes{0, 40, 40, 40, 255, 255}));
  }
}

TEST_F(Filters, KernelsObeyTheirOptions) {
  const HostImage kernel(HostBufAlloc2d({3, 1}, PixelType::kInt8, BufferUse::kFilterKernel));
  const int8_t weights[] = {-2, 0, 2};
  HostBufPut(kernel, weights, sizeof weights);
  // Options stay set on the kernel, so the expectations depend on their order. The third pixel
  // starts as 2 * 5 - 2 * 20 = -30, stored as 0, then becomes 30 and, divided, 15.
  const auto with = [&](BufItem option, int64_t value) {
    HostBufControl(kernel, option, value);
    const HostImage image(4, 1, Bytes{10, 20, 200, 5});
    HostImConvolve(image, image, kernel.Id());
    return image.Pixels();
  };
  EXPECT_EQ(with(BufItem::kKernelSaturates, K_ON), (Bytes{20, 255, 0, 0}));
  EXPECT_EQ(with(BufItem::kKernelAbsolute, K_ON), (Bytes{20, 255, 30, 255}));
  EXPECT_EQ(with(BufItem::kKernelDivisor, 2), (Bytes{10, 190, 15, 195}));
  EXPECT_EQ(with(BufItem::kKernelBorder, K_OFF), (Bytes{10, 190, 15, 5}));
}

TEST_F(Filters, PointOperationsWorkInPlace) {
  const HostImage second(4, 1, Bytes{255, 255, 254, 0});
  const auto after = [](const auto& operation) {
    const HostImage image(5, 1, Bytes{0, 127, 128, 200, 255});
    operation(image);
    return image.Pixels();
  };
  EXPECT_EQ(after([](KovId id) { HostImShift(id, id, 128); }), (Bytes{255, 255, 0, 0, 0}));
  EXPECT_EQ(after([](KovId id) { HostImMatrixOp(id, id, Replacement::kZeros, 1); }), (Bytes{1, 127, 128, 200, 255}));
  EXPECT_EQ(after([](KovId id) { HostImMatrixOp(id, id, Replacement::kNonZeros, 9); }), (Bytes{0, 9, 9, 9, 9}));
  // A mask value of 254 clears the pixel just as 0 does. The fifth pixel lies beyond the mask and
  // keeps its value.
  EXPECT_EQ(after([&](KovId id) { HostImGenerate(id, second, id, Combination::kMask); }), (Bytes{0, 127, 0, 0, 255}));
  EXPECT_EQ(after([&](KovId id) { HostImGenerate(id, second, id, Combination::kGradientMagnitude); }),
            (Bytes{255, 255, 255, 200, 255}));

  HostImShift(HostImage(KovImageAllocBands(4, 1, 1, 16)), second, 128);
  EXPECT_EQ(TakeError(), ErrorCode::kInvalidParameter);
}

TEST_F(Filters, AHistogramCountsOnlyTheLastImage) {
  const HostImage image(3, 2, Bytes{9, 0, 255, 9, 7, 7});
  const KovId histogram = HostImAllocHistogram();
  HostImHistogram(image, histogram);
  // The child leaves out both 9s, so their count must return to 0.
  HostImHistogram(image.Child({1, 0, 2, 2}), histogram);
  HistogramCounts expected = {};
  expected[0] = expected[255] = 1;
  expected[7] = 2;
  EXPECT_EQ(HostImGetResult(histogram), expected);
  HostImFreeResult(histogram);
}

}  // namespace
}  // namespace kov::test
