/*
 * Compares the window sums and sums of squares of six implementations with exact sums, position by
 * position. ExpectExact runs those that the processor supports on one image and reuses a single
 * pair of maps, whose element size each implementation has to set for itself. Separate tests cover
 * the edges of what is written and the choice of width.
 */
#include "kernels/window_sums.h"

#include <gtest/gtest.h>

#include "kernels/fixtures.h"

namespace kov::pat {
namespace {

using namespace test;

struct Member {
  WindowSumsFn sum;
  ProcessingPathFlags path;
  int64_t elementSize;
};

constexpr Member kMembers[] = {{WindowSums64Avx2, kAvx2Path, 8}, {WindowSums32Avx2, kAvx2Path, 4},
                               {WindowSums64Sse, kSsePath, 8},   {WindowSums32Sse, kSsePath, 4},
                               {WindowSums64C, kPlainPath, 8},   {WindowSums32C, kPlainPath, 4}};

WindowSums Allocated(int64_t width, int64_t height) {
  WindowSums maps;
  Status status = Status::kOk;
  AllocWindowSums(maps, width, height, status);
  return maps;
}

void ExpectExact(int64_t modelWidth, int64_t modelHeight, int64_t columns, int64_t rows, const PixelSource& source) {
  const GuardedImage image(modelWidth + columns - 1, modelHeight + rows - 1, source);
  const TestModel model(modelWidth, modelHeight, Flat(0));
  WindowSums maps = Allocated(columns, rows);
  for (const Member& member : kMembers) {
    // 4-byte elements hold the squares of at most 66051 pixels, as 66051 * 255 * 255 = 4294966275
    // is the last such product below 2^32.
    if (!Runs(member.path) || (member.elementSize == 4 && modelWidth * modelHeight > 66051)) continue;
    SCOPED_TRACE(testing::Message() << "member " << &member - kMembers << ", model " << modelWidth << " x "
                                    << modelHeight);
    member.sum(image.View(), modelWidth, modelHeight, maps);
    ASSERT_EQ(maps.squares.ElementSize(), member.elementSize);
    for (int64_t i = 0; i < columns * rows; ++i) {
      const ExactSums exact = SumsAt(image.View(), i % columns, i / columns, model.View());
      ASSERT_EQ(maps.SumAt(i % columns, i / columns), exact.s1) << "position " << i;
      ASSERT_EQ(maps.SquaresAt(i % columns, i / columns), exact.s2) << "position " << i;
    }
  }
}

TEST(WindowSums, EveryMemberIsExactForEveryWidth) {
  for (int64_t width = 1; width <= 70; ++width) ExpectExact(width, 1 + width % 4, 1 + width * 7 % 37, 4, Noise(width));
}

TEST(WindowSums, ExactWhere32BitsRunOut) {
  ExpectExact(369, 179, 10, 2, Flat(255));  // 66051 pixels
  ExpectExact(3000, 22, 10, 2, Noise(1, 254, 2));
  ExpectExact(2, 70000, 10, 2, Noise(2, 254, 2));
}

TEST(WindowSums, WritesOnlyWhereBothTheImageAndTheMapsReach) {
  const GuardedImage image(20, 6, Flat(1));
  for (const Member& member : kMembers) {
    if (!Runs(member.path)) continue;
    WindowSums maps = Allocated(30, 2);
    // SumAt reads by element size, so the size is set before the calls that must write nothing.
    maps.sums.SetElementSize(member.elementSize);
    maps.sums.FillBytes(0);

    // Neither model fits into the 20 x 6 image: one is 21 wide, the other 7 high.
    member.sum(image.View(), 21, 3, maps);
    member.sum(image.View(), 4, 7, maps);
    EXPECT_EQ(maps.SumAt(0, 0), 0);

    // This one fits at 20 - 4 + 1 = 17 columns. Column 16 is the last to get its 4 * 3 ones, and
    // column 17 keeps its zero although the maps are 30 wide.
    member.sum(image.View(), 4, 3, maps);
    EXPECT_EQ(maps.SumAt(16, 1), 12);
    EXPECT_EQ(maps.SumAt(17, 1), 0);
  }
}

TEST(WindowSums, AreWideOnThePlainPathAndForLargeModels) {
  const GuardedImage image(369, 180, Flat(255));
  WindowSums maps = Allocated(1, 1);
  const auto isNarrow = [&](int64_t height, ProcessingPathFlags flags) {
    ComputeWindowSums(image.View(), {.pixels = {nullptr, 369, height}}, flags, maps);
    // With 180 rows the value is 4318960500, above 2^32, so it could not be right in a narrow map.
    EXPECT_EQ(maps.SquaresAt(0, 0), 369 * height * 255 * 255);
    return maps.IsNarrow();
  };
  EXPECT_FALSE(isNarrow(179, kPlainPath));
  EXPECT_TRUE(isNarrow(179, kSsePath));
  EXPECT_FALSE(isNarrow(180, GetSimdFlags()));
}

}  // namespace
}  // namespace kov::pat
