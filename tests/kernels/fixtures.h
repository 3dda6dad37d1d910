// Images, models and brute-force references for the kernel tests. They share no code with the kernels.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "kernels/processor_info.h"
#include "kernels/views.h"
#include "support/guarded_buffer.h"

namespace kov::test {

using PixelSource = std::function<uint8_t(int64_t x, int64_t y)>;

// Pixels from `lowest` to lowest + levels - 1 that depend on nothing but their position and the seed.
PixelSource Noise(uint64_t seed, int lowest = 0, int levels = 256);
PixelSource Flat(uint8_t value);
// Slow waves under some noise, so that a score map has both wide and ragged areas of zeros.
PixelSource Waves(uint64_t seed);
// A care mask: 255 for about `percent` of the pixels, else 0.
PixelSource Speckles(uint64_t seed, int percent);
PixelSource Shifted(const PixelSource& source, int64_t x, int64_t y);
// Columns that rise from 0 in steps of 30 up to column 7, and fall again beyond it.
PixelSource Tent();

inline constexpr pat::ProcessingPathFlags kPlainPath = pat::ProcessingPathFlags::kPlain;
inline constexpr pat::ProcessingPathFlags kSsePath = pat::ProcessingPathFlags::kSse;
inline constexpr pat::ProcessingPathFlags kAvx2Path = pat::ProcessingPathFlags::kAvx2;

// Whether this processor can run a member.
bool Runs(pat::ProcessingPathFlags path);

// An image with junk between its rows, which ends `slack` bytes before an inaccessible page, or begins right after one.
class GuardedImage {
 public:
  GuardedImage(int64_t width, int64_t height, const PixelSource& source, int64_t slack = 0,
               GuardedBuffer::Guard guard = GuardedBuffer::Guard::kAfter);

  const pat::MutableImageView& View() const { return view_; }

 private:
  GuardedBuffer buffer_;
  pat::MutableImageView view_;
};

class TestModel {
 public:
  TestModel(int64_t width, int64_t height, const PixelSource& source, const PixelSource& careMask = nullptr);

  const pat::ModelView& View() const { return view_; }

 private:
  GuardedImage pixels_;
  GuardedImage mask_;
  GuardedBuffer wide_;
  pat::ModelView view_;
};

struct ExactSums {
  int64_t count = 0;
  int64_t s1 = 0;
  int64_t s2 = 0;
  int64_t s12 = 0;
  int64_t modelSum = 0;
  int64_t modelSquares = 0;
};

// Over the pixels that the model's care mask, if it has one, keeps.
ExactSums SumsAt(const pat::ImageView& image, int64_t x, int64_t y, const pat::ModelView& model, int64_t step = 1);

// 30000 * r^2 from exact integer terms; 0 unless r is positive.
long double ExactScore(const ExactSums& sums);

using Scores = std::vector<std::vector<int>>;  // by row

Scores MapOf(const pat::ImageView& image, const pat::ModelView& model,
             const std::function<int(const ExactSums&)>& score);

// Whether a canary follows every row of a map, or rows follow each other without a gap. The width of a tight map is a
// multiple of 4.
enum class MapRows { kPadded, kTight };

// A score map with the least padding that kernels may count on, and canaries round it.
class TestMap {
 public:
  static constexpr int kUntouched = 0xABCD;

  TestMap(const pat::ImageView& image, const pat::ImageView& model, MapRows rows = MapRows::kPadded);

  pat::ScoreMap View() { return {elements_.data() + pitch_, width_, height_, pitch_}; }
  Scores Read() const;  // fails the test if a canary was overwritten
  bool IsUntouched() const;

 private:
  int64_t width_;
  int64_t height_;
  int64_t canariesPerRow_;
  int64_t pitch_;
  std::vector<uint16_t> elements_;
};

enum class Pruning { kNeighbours, kFours, kFoursInsideRow, kSixteensThenFours };

// What pruning makes of a full map whose bands begin at the given rows.
Scores Pruned(const Scores& full, Pruning pruning, const std::vector<size_t>& bandStarts = {0});

// Runs `work` under the given control and status register, and returns what that holds afterwards.
uint32_t RunWithFloatControl(uint32_t control, const std::function<void()>& work);

inline constexpr uint32_t kDefaultFloatControl = 0x1F80;
inline constexpr uint32_t kTrapInvalidAndDivide = 0x1D00;
inline constexpr uint32_t kRoundTowardZero = 0x6000;
inline constexpr uint32_t kRoundUp = 0x4000;
inline constexpr uint32_t kRoundDown = 0x2000;
inline constexpr uint32_t kAllFloatFlags = 0x3F;

}  // namespace kov::test
