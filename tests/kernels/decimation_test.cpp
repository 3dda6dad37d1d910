/*
 * Tests halving an image by 2x2 means, once or twice in one call, against the same arithmetic done
 * pixel by pixel. ForEachSource supplies guarded sources of widths 1 to 270, the function under
 * test writes into a Level, and Expect compares the result together with the canary frame around
 * it.
 */
#include "kernels/decimation.h"

#include <gtest/gtest.h>

#include "kernels/fixtures.h"

namespace kov::pat {
namespace {

using namespace test;

// Adding 2 before the shift rounds halves up: a sum of 10 gives 3. The source is captured by
// value, so a nested Halved(Halved(pixels)) does not refer to a dead temporary.
PixelSource Halved(const PixelSource& source) {
  return [=](int64_t x, int64_t y) {
    return (source(2 * x, 2 * y) + source(2 * x + 1, 2 * y) + source(2 * x, 2 * y + 1) + source(2 * x + 1, 2 * y + 1) +
            2) >>
           2;
  };
}

// A destination inside a frame of canaries.
class Level {
 public:
  Level(int64_t width, int64_t height) : framed_(width + 2, height + 2, Flat(kCanary)) {}

  MutableImageView View() const {
    return framed_.View().Window(1, 1, framed_.View().width - 2, framed_.View().height - 2);
  }

  void Expect(const PixelSource& expected) const {
    const MutableImageView level = View();
    for (int64_t y = -1; y <= level.height; ++y) {
      for (int64_t x = -1; x <= level.width; ++x) {
        const bool inside = x >= 0 && y >= 0 && x < level.width && y < level.height;
        ASSERT_EQ(level.At(x, y), inside ? expected(x, y) : kCanary) << "at " << x << ", " << y;
      }
    }
  }

 private:
  static constexpr uint8_t kCanary = 77;
  GuardedImage framed_;
};

template <typename Check>
void ForEachSource(const Check& check) {
  for (int64_t width = 1; width <= 270; ++width) {
    SCOPED_TRACE(testing::Message() << "width " << width);
    // Every fifth width has only 254 and 255 as pixels, which brings sums close to 4 * 255 and
    // exposes intermediate values that are too narrow.
    const PixelSource pixels = width % 5 == 0 ? Noise(width, 254, 2) : Noise(width);
    const auto guard = width % 3 == 0 ? GuardedBuffer::Guard::kBefore : GuardedBuffer::Guard::kAfter;
    check(GuardedImage(width, 1 + width % 11, pixels, 0, guard).View(), pixels);
  }
}

TEST(Decimation, OneLevelGivesRoundedMeansAndStaysInsideItsRows) {
  ForEachSource([](const ImageView& source, const PixelSource& pixels) {
    for (const auto decimate : {DecimateAverage2x2C, DecimateAverage2x2Sse, DecimateAverage2x2}) {
      const Level half(source.width / 2, source.height / 2);
      decimate(source, half.View());
      half.Expect(Halved(pixels));
    }
  });
}

TEST(Decimation, TwoLevelsEqualTwoPasses) {
  ForEachSource([](const ImageView& source, const PixelSource& pixels) {
    for (const auto decimate : {DecimateAverage2x2TwoLevelsSse, DecimateAverage2x2TwoLevels}) {
      const Level half(source.width / 2, source.height / 2);
      const Level quarter(source.width / 4, source.height / 4);
      decimate(source, half.View(), quarter.View());
      half.Expect(Halved(pixels));
      // The second level averages rounded values, not the 16 pixels: block sums of 2, 2, 0 and 0
      // become 1, 1, 0 and 0 and then 1, where the direct mean 4 / 16 would round to 0.
      quarter.Expect(Halved(Halved(pixels)));
    }
  });
}

}  // namespace
}  // namespace kov::pat
