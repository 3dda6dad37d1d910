/*
 * Runs each kernel that sums the pixels under a model at one position, or at the nine positions
 * round one, and compares the results with exact 64-bit sums. Tables describe the kernels by
 * processor path, largest model, step and mask; ForEachCase crosses a table with the sizes from
 * Windows and gives each kernel the image, the matching model and the expected sums. The images
 * border on inaccessible pages, so a read too far faults instead of passing unnoticed. The last
 * tests need no pixel sums: they check which kernel the selectors return for a given model, step
 * and set of paths.
 */
#include "kernels/position_sums.h"

#include <gtest/gtest.h>

#include <span>
#include <tuple>

#include "kernels/fixtures.h"
#include "kernels/single_position_sums.h"

namespace kov::pat {
namespace {

using namespace test;

// The most pixels whose squares fit an unsigned 32-bit sum: 66051 * 255^2 is 4294966275, and one
// pixel more would pass 2^32 = 4294967296.
constexpr int64_t kSmall = 66051;
// Larger than any window, so the size check in ForEachCase never leaves such a kernel out.
constexpr int64_t kAnySize = INT64_MAX;
enum Mask { kUnmasked, kMasked };

// One row of a kernel table. Tables that leave out step and mask get step 1 and a model without a
// care mask.
template <typename Fn>
struct Member {
  Fn kernel;
  ProcessingPathFlags path;
  // Windows with more pixels are not given to this kernel, since its 32-bit sums could overflow.
  int64_t maxPixels;
  int64_t step = 1;
  Mask mask = kUnmasked;
};

// The kernels for any step are run at step 3, the smallest that has no kernel of its own here.
constexpr Member<PositionSumsFn> kPositionKernels[] = {
    {PositionSumsStep1C, kPlainPath, kAnySize, 1, kUnmasked},
    {PositionSumsStep1MaskedC, kPlainPath, kAnySize, 1, kMasked},
    {PositionSumsStep2C, kPlainPath, kAnySize, 2, kUnmasked},
    {PositionSumsStep2MaskedC, kPlainPath, kAnySize, 2, kMasked},
    {PositionSumsAnyStepC, kPlainPath, kAnySize, 3, kUnmasked},
    {PositionSumsAnyStepMaskedC, kPlainPath, kAnySize, 3, kMasked},
    {PositionSums32Step1Sse, kSsePath, kSmall, 1, kUnmasked},
    {PositionSums32Step1MaskedSse, kSsePath, kSmall, 1, kMasked},
    {PositionSums32Step2Sse, kSsePath, kSmall, 2, kUnmasked},
    {PositionSums32Step2MaskedSse, kSsePath, kSmall, 2, kMasked},
    {PositionSums64Step1Sse, kSsePath, kAnySize, 1, kUnmasked},
    {PositionSums64Step1MaskedSse, kSsePath, kAnySize, 1, kMasked},
    {PositionSums64Step2Sse, kSsePath, kAnySize, 2, kUnmasked},
    {PositionSums64Step2MaskedSse, kSsePath, kAnySize, 2, kMasked},
    {PositionSums32Step1Avx2, kAvx2Path, kSmall, 1, kUnmasked},
    {PositionSums32Step1MaskedAvx2, kAvx2Path, kSmall, 1, kMasked},
    {PositionSums32Step2Avx2, kAvx2Path, kSmall, 2, kUnmasked},
    {PositionSums32Step2MaskedAvx2, kAvx2Path, kSmall, 2, kMasked},
    {PositionSums64Step1Avx2, kAvx2Path, kAnySize, 1, kUnmasked},
    {PositionSums64Step1MaskedAvx2, kAvx2Path, kAnySize, 1, kMasked},
    {PositionSums64Step2Avx2, kAvx2Path, kAnySize, 2, kUnmasked},
    {PositionSums64Step2MaskedAvx2, kAvx2Path, kAnySize, 2, kMasked},
};

// These compute only s12 and take s1 and s2 as given.
constexpr Member<PositionSumsFn> kCrossKernels[] = {
    {PositionCrossSumC, kPlainPath, kAnySize},     {PositionCrossSum32Sse, kSsePath, kSmall},
    {PositionCrossSum64Sse, kSsePath, kAnySize},   {PositionCrossSum32Avx2, kAvx2Path, kSmall},
    {PositionCrossSum64Avx2, kAvx2Path, kAnySize},
};

constexpr Member<SinglePositionSumsFn> kSumsMembers[] = {
    {SinglePositionSumsStep1, kPlainPath, kAnySize, 1, kUnmasked},
    {SinglePositionSumsStep2, kPlainPath, kAnySize, 2, kUnmasked},
    {SinglePositionSumsMaskStep1, kPlainPath, kAnySize, 1, kMasked},
    {SinglePositionSumsMaskStep2, kPlainPath, kAnySize, 2, kMasked},
    {SinglePositionSumsStep1SmallSse, kSsePath, kSmall, 1, kUnmasked},
    {SinglePositionSumsStep2SmallSse, kSsePath, kSmall, 2, kUnmasked},
    {SinglePositionSumsMaskStep1SmallSse, kSsePath, kSmall, 1, kMasked},
    {SinglePositionSumsMaskStep2SmallSse, kSsePath, kSmall, 2, kMasked},
    {SinglePositionSumsStep1LargeSse, kSsePath, kAnySize, 1, kUnmasked},
    {SinglePositionSumsStep2LargeSse, kSsePath, kAnySize, 2, kUnmasked},
    {SinglePositionSumsMaskStep1LargeSse, kSsePath, kAnySize, 1, kMasked},
    {SinglePositionSumsMaskStep2LargeSse, kSsePath, kAnySize, 2, kMasked},
    {SinglePositionSumsStep1SmallAvx2, kAvx2Path, kSmall, 1, kUnmasked},
    {SinglePositionSumsStep2SmallAvx2, kAvx2Path, kSmall, 2, kUnmasked},
    {SinglePositionSumsMaskStep1SmallAvx2, kAvx2Path, kSmall, 1, kMasked},
    {SinglePositionSumsMaskStep2SmallAvx2, kAvx2Path, kSmall, 2, kMasked},
    {SinglePositionSumsStep1LargeAvx2, kAvx2Path, kAnySize, 1, kUnmasked},
    {SinglePositionSumsStep2LargeAvx2, kAvx2Path, kAnySize, 2, kUnmasked},
    {SinglePositionSumsMaskStep1LargeAvx2, kAvx2Path, kAnySize, 1, kMasked},
    {SinglePositionSumsMaskStep2LargeAvx2, kAvx2Path, kAnySize, 2, kMasked},
};

// A difference of plain sums grows by at most 255 a pixel, not 255^2, and none of these members
// has a size limit here, the vector ones included.
constexpr Member<SinglePositionSumsFn> kDifferenceMembers[] = {
    {SinglePositionDiffStep1, kPlainPath, kAnySize, 1, kUnmasked},
    {SinglePositionDiffStep2, kPlainPath, kAnySize, 2, kUnmasked},
    {SinglePositionDiffMaskStep1, kPlainPath, kAnySize, 1, kMasked},
    {SinglePositionDiffMaskStep2, kPlainPath, kAnySize, 2, kMasked},
    {SinglePositionDiffStep1Sse, kSsePath, kAnySize, 1, kUnmasked},
    {SinglePositionDiffStep2Sse, kSsePath, kAnySize, 2, kUnmasked},
    {SinglePositionDiffMaskStep1Sse, kSsePath, kAnySize, 1, kMasked},
    {SinglePositionDiffMaskStep2Sse, kSsePath, kAnySize, 2, kMasked},
    {SinglePositionDiffStep1Avx2, kAvx2Path, kAnySize, 1, kUnmasked},
    {SinglePositionDiffStep2Avx2, kAvx2Path, kAnySize, 2, kUnmasked},
    {SinglePositionDiffMaskStep1Avx2, kAvx2Path, kAnySize, 1, kMasked},
    {SinglePositionDiffMaskStep2Avx2, kAvx2Path, kAnySize, 2, kMasked},
};

// One test case: a model size and the sources for image, model and mask. Unless a case says
// otherwise, the mask keeps about 70 percent of the pixels and the inaccessible page lies after
// the image.
struct Window {
  int64_t width;
  int64_t height;
  PixelSource image = Noise(1);
  PixelSource model = Noise(2);
  PixelSource mask = Speckles(3, 70);
  GuardedBuffer::Guard guard = GuardedBuffer::Guard::kAfter;
};

// Every tail of every vector length, then the sizes at which 32 bits run out.
std::vector<Window> Windows() {
  std::vector<Window> windows;
  for (int64_t width = 1; width <= 70; ++width) {
    // Heights run from 1 to 5 with the guard page behind the last row. The second window of each
    // width has the page in front instead, to catch reads before the first pixel.
    windows.push_back({width, 1 + width % 5});
    windows.push_back({.width = width, .height = 2, .guard = GuardedBuffer::Guard::kBefore});
  }
  // No rows at all: the sums must come out as 0.
  windows.push_back({40, 0});
  windows.push_back({369, 179, Flat(255), Flat(255), Flat(255)});  // 66051 pixels
  // 362403 bright pixels give a sum of squares of 23565255075, more than five times what 32 bits
  // hold, so only kernels without a size limit get this window.
  windows.push_back({601, 603, Flat(255), Flat(255), Flat(255)});
  // A black image under a white model makes the difference as negative as this size allows:
  // -92412765 without a mask.
  windows.push_back({601, 603, Flat(0), Flat(255)});
  // One very long row, then one very tall column, so that sums that are gathered per row and sums
  // that are gathered over many rows both grow large.
  windows.push_back({70001, 5, Noise(4, 250, 6), Noise(5, 250, 6), Speckles(6, 99)});
  windows.push_back({9, 70001, Noise(4, 250, 6), Noise(5, 250, 6), Speckles(6, 99)});
  return windows;
}

// The image is exactly as large as the model, which leaves (0, 0) as the only position. The slack
// is the number of bytes between the end of the image and the inaccessible page, that is, how far
// past the last row a kernel may read.
template <typename Fn, size_t kCount, typename Check>
void ForEachCase(const Member<Fn> (&members)[kCount], int64_t slack, const Check& check) {
  for (const Window& window : Windows()) {
    const GuardedImage image(window.width, window.height, window.image, slack, window.guard);
    const TestModel plain(window.width, window.height, window.model);
    // Both variants share their pixels and differ only in the care mask, and each member gets the
    // one that its mask entry names.
    const TestModel masked(window.width, window.height, window.model, window.mask);
    for (const Member<Fn>& member : members) {
      if (!Runs(member.path) || window.width * window.height > member.maxPixels) continue;
      SCOPED_TRACE(testing::Message() << "member " << &member - members << ", " << window.width << " x "
                                      << window.height);
      const ModelView& model = (member.mask == kMasked ? masked : plain).View();
      // The reference samples with the member's own step, so that both sides visit the same
      // pixels.
      check(member, image.View(), model, SumsAt(image.View(), 0, 0, model, member.step));
    }
  }
}

// Takes width and height from the image, which works because ForEachCase makes it the size of the
// model.
Placement Place(const ImageView& image, const ModelView& model) {
  return {image.data,          image.pitch,          model.pixels.data, model.pixels.pitch,
          model.careMask.data, model.careMask.pitch, image.width,       image.height};
}

TEST(PositionSums, EveryKernelIsExactAndStaysInsideItsRows) {
  ForEachCase(kPositionKernels, 0, [](const auto& member, ImageView image, const ModelView& model, ExactSums exact) {
    // The sums start at 7 to show that a kernel overwrites what it finds and does not add to it.
    PositionSums position{image.data, image.pitch, &model, member.step, 7, 7, 7};
    member.kernel(position);
    EXPECT_EQ(std::tie(position.s1, position.s2, position.s12),
              (std::tuple<uint64_t, uint64_t, uint64_t>(exact.s1, exact.s2, exact.s12)));
  });
}

TEST(PositionSums, CrossKernelsKeepThePresetSums) {
  // Cross kernels get 7 bytes of slack, where the other tables get none.
  ForEachCase(kCrossKernels, 7, [](const auto& member, ImageView image, const ModelView& model, ExactSums exact) {
    // The presets 11 and 22 must survive, while the 33 has to be replaced by the true cross sum.
    PositionSums position{image.data, image.pitch, &model, 1, 11, 22, 33};
    member.kernel(position);
    EXPECT_EQ(std::tie(position.s1, position.s2, position.s12),
              (std::tuple<uint64_t, uint64_t, uint64_t>(11, 22, exact.s12)));
  });
}

TEST(SinglePositionSums, EverySumsMemberIsExact) {
  ForEachCase(kSumsMembers, 0, [](const auto& member, ImageView image, const ModelView& model, ExactSums exact) {
    const SinglePositionSums sums = member.kernel(Place(image, model));
    // The results are doubles, yet equality is the right test: the largest sum here, about 2.4e10,
    // is far below 2^53, up to which doubles hold every integer.
    EXPECT_EQ(std::tie(sums.s1, sums.s2, sums.s12),
              (std::tuple<double, double, double>(exact.s1, exact.s2, exact.s12)));
  });
}

TEST(SinglePositionSums, EveryDifferenceMemberIsExact) {
  ForEachCase(kDifferenceMembers, 0, [](const auto& member, ImageView image, const ModelView& model, ExactSums exact) {
    // Signed, as the image can be darker than the model; both sums run over the same sampled and
    // kept pixels.
    EXPECT_EQ(member.kernel(Place(image, model)).difference, static_cast<double>(exact.s1 - exact.modelSum));
  });
}

constexpr Member<PositionSumsAroundFn> kAroundKernels[] = {
    {PositionSumsAroundSse, kSsePath, kSmall},
    {PositionSumsAroundAvx2, kAvx2Path, kSmall},
};

// The nine positions of a model round the middle of an image one pixel larger on every side, and the model's own sums:
// every tail of both vector lengths and the narrow models, short and tall ones, and the largest model that 32 bits
// serve, at full brightness.
TEST(PositionSumsAround, EveryKernelGivesTheNinePositionSumsAndStaysInsideTheirWindows) {
  std::vector<Window> windows;
  for (int64_t width = 1; width <= 70; ++width) {
    windows.push_back({width, 1 + width % 4});
    windows.push_back({.width = width, .height = 7, .guard = GuardedBuffer::Guard::kBefore});
  }
  windows.push_back({128, 128, Noise(7), Noise(8)});
  windows.push_back({300, 9, Noise(9), Noise(10)});
  // Exactly the 66051 pixels that 32 bits allow. All windows here stay within that limit, so the
  // loop below has no size check.
  windows.push_back({369, 179, Flat(255), Flat(255)});
  for (const Window& window : windows) {
    // With one pixel more on each side and no slack, the first and last of the nine positions
    // touch the very edges of the image.
    const GuardedImage image(window.width + 2, window.height + 2, window.image, 0, window.guard);
    const TestModel model(window.width, window.height, window.model);
    for (const Member<PositionSumsAroundFn>& member : kAroundKernels) {
      if (!Runs(member.path)) continue;
      SCOPED_TRACE(testing::Message() << "member " << &member - kAroundKernels << ", " << window.width << " x "
                                      << window.height);
      // The kernel is given the middle position and has to step back one row and one column by
      // itself.
      PositionSumsAround around{
          .image = &image.View().At(1, 1), .imagePitch = image.View().pitch, .model = &model.View()};
      member.kernel(around);
      for (int64_t dy = -1; dy <= 1; ++dy) {
        for (int64_t dx = -1; dx <= 1; ++dx) {
          const ExactSums exact = SumsAt(image.View(), 1 + dx, 1 + dy, model.View());
          // Row by row from the upper left: (-1, -1) is 0, the middle is 4 and (1, 1) is 8.
          const auto position = static_cast<size_t>((dy + 1) * 3 + dx + 1);
          EXPECT_EQ(std::tie(around.s1[position], around.s2[position], around.s12[position]),
                    (std::tuple<uint64_t, uint64_t, uint64_t>(exact.s1, exact.s2, exact.s12)))
              << "at " << dx << ", " << dy;
          // The model's own sums are the same at every position, so one comparison is enough.
          if (position == 0) {
            EXPECT_EQ(std::tie(around.modelSum, around.modelSquares),
                      (std::tuple<uint64_t, uint64_t>(exact.modelSum, exact.modelSquares)));
          }
        }
      }
    }
  }
}

TEST(PositionSumsAround, OnlyModelsThatAllCountAtEveryPixelAndFit32BitsHaveAKernel) {
  const TestModel plain(20, 4, Noise(1));
  // A single column that does not count is enough to rule these kernels out.
  const TestModel holed(20, 4, Noise(1), [](int64_t x, int64_t) { return x == 3 ? 0 : 255; });
  EXPECT_EQ(SelectSumsAroundKernel(plain.View(), 1, kSsePath | kAvx2Path), PositionSumsAroundAvx2);
  EXPECT_EQ(SelectSumsAroundKernel(plain.View(), 1, kSsePath), PositionSumsAroundSse);
  EXPECT_EQ(SelectSumsAroundKernel(plain.View(), 1, kPlainPath), nullptr);
  EXPECT_EQ(SelectSumsAroundKernel(plain.View(), 2, kSsePath | kAvx2Path), nullptr);
  EXPECT_EQ(SelectSumsAroundKernel(holed.View(), 1, kSsePath | kAvx2Path), nullptr);

  // The pixel pointer is null, so the selector must decide by size and count alone. 369 x 179 just
  // fits; the extra row below makes 66420 pixels, too many for 32 bits.
  ModelView large{.pixels = {nullptr, 369, 179}};
  EXPECT_EQ(SelectSumsAroundKernel(large, 1, kAvx2Path), PositionSumsAroundAvx2);
  large.pixels.height += 1;
  EXPECT_EQ(SelectSumsAroundKernel(large, 1, kAvx2Path), nullptr);
}

TEST(PositionSums, SelectorsGoByPresetStepAndTheSampledDontCarePixels) {
  using enum WindowSumsSource;
  const TestModel narrow(8, 4, Noise(1));
  // At step 2 the sampled columns are 0, 2, 4, 6 and 8. The hole in column 1 is never sampled, so
  // the unmasked kernel will do, while the one in column 2 calls for the masked kernel.
  const TestModel oddHole(9, 4, Noise(1), [](int64_t x, int64_t) { return x == 1 ? 0 : 255; });
  const TestModel evenHole(9, 4, Noise(1), [](int64_t x, int64_t) { return x == 2 ? 0 : 255; });

  // With preset sums only s12 is wanted. A model 8 pixels wide gets the narrow cross kernel and
  // one of 9 the ordinary one, in spite of its hole.
  EXPECT_EQ(SelectPositionKernel32Sse(kPreset, narrow.View(), 1), PositionCrossSum32SseNarrow);
  EXPECT_EQ(SelectPositionKernel32Sse(kPreset, oddHole.View(), 1), PositionCrossSum32Sse);
  EXPECT_EQ(SelectPositionKernelC(kKernel, narrow.View(), 1), PositionSumsStep1C);
  EXPECT_EQ(SelectPositionKernel64Sse(kKernel, oddHole.View(), 1), PositionSums64Step1MaskedSse);
  EXPECT_EQ(SelectPositionKernel32Avx2(kKernel, oddHole.View(), 2), PositionSums32Step2Avx2);
  EXPECT_EQ(SelectPositionKernel64Avx2(kKernel, evenHole.View(), 2), PositionSums64Step2MaskedAvx2);
}

TEST(PositionSums, TheSearchAlwaysGetsTheFastestKernelThatIsExact) {
  using enum WindowSumsSource;
  ModelView model{.pixels = {nullptr, 369, 179}};
  EXPECT_EQ(SelectModelSumKernel(kKernel, model, 1, kSsePath | kAvx2Path), PositionSums32Step1Avx2);
  EXPECT_EQ(SelectModelSumKernel(kKernel, model, 2, kPlainPath), PositionSumsStep2C);

  // At 66420 pixels the 64-bit SSE selector has nothing for preset sums, so the search falls back
  // to a kernel that computes all three sums anew.
  model.pixels.height += 1;
  EXPECT_EQ(SelectPositionKernel64Sse(kPreset, model, 1), nullptr);
  EXPECT_EQ(SelectModelSumKernel(kPreset, model, 1, kSsePath), PositionSums64Step1Sse);

  // What counts is the number of pixels kept: 66420 - 369 is 66051 again, so a 32-bit kernel
  // returns, now with a mask.
  model.dontCareCount = 369;
  EXPECT_EQ(SelectModelSumKernel(kKernel, model, 1, kSsePath), PositionSums32Step1MaskedSse);
  // The vector kernels serve steps 1 and 2, so step 3 ends at the C kernel for any step even where
  // SSE is available.
  EXPECT_EQ(SelectPositionKernel32Sse(kKernel, model, 3), nullptr);
  EXPECT_EQ(SelectModelSumKernel(kKernel, model, 3, kSsePath), PositionSumsAnyStepMaskedC);
}

}  // namespace
}  // namespace kov::pat
