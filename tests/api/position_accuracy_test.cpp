// How exactly a find places an unspoilt copy of its pattern, by accuracy and size of the model: the figures that the
// guide gives.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "support/api_fixture.h"

namespace kov::test {
namespace {

constexpr int64_t kRoom = 40;  // round the copy, on each side
constexpr int kPlaces = 32;    // of each kind

// A copy counts as found within this distance; beyond it a look-alike won.
constexpr double kFoundWithin = 2;

struct Errors {
  std::vector<double> found;
  int missed = 0;

  void Add(const std::vector<Occurrence>& occurrences, double x, double y) {
    const double error = occurrences.size() == 1 ? std::hypot(occurrences[0].x - x, occurrences[0].y - y) : INFINITY;
    if (error < kFoundWithin) {
      found.push_back(error);
    } else {
      ++missed;
    }
  }
  double Mean() const {
    double sum = 0;
    for (const double error : found) sum += error;
    return found.empty() ? INFINITY : sum / static_cast<double>(found.size());
  }
  double Largest() const { return found.empty() ? INFINITY : *std::ranges::max_element(found); }
  // The error that 95 % of the copies found stay within.
  double Percentile95() {
    if (found.empty()) return INFINITY;
    std::ranges::sort(found);
    return found[std::min(found.size() - 1, found.size() * 95 / 100)];
  }
};

Model Prepared(Model model, int64_t accuracy) {
  KpatSetAccuracy(model, accuracy);
  KpatPreprocModel(K_NULL, model, K_DEFAULT);
  return model;
}

// Crops of a photograph-like texture, taught from one sheet and pasted pixel for pixel into another, whose pixels meet
// the copy's edge.
void MeasureAtWholePixels(PixelSize size, int64_t accuracy, Errors& errors) {
  const PixelSize sheetSize = {size.width + 2 * kRoom, size.height + 2 * kRoom};
  for (int place = 0; place < kPlaces; ++place) {
    const Picture sheet = RenderBackground(sheetSize.width, sheetSize.height, 100 + place);
    const Model model = Prepared(Teach(ToImage(sheet), {kRoom, kRoom, size.width, size.height}), accuracy);
    const int64_t left = 5 + place * 7 % (2 * kRoom - 10);
    const int64_t top = 5 + place * 11 % (2 * kRoom - 10);
    Picture scene = RenderBackground(sheetSize.width, sheetSize.height, 7);
    for (int64_t y = 0; y < size.height; ++y) {
      for (int64_t x = 0; x < size.width; ++x) scene.At(left + x, top + y) = sheet.At(kRoom + x, kRoom + y);
    }
    errors.Add(Find(ToImage(scene), model), static_cast<double>(left) + static_cast<double>(size.width - 1) / 2,
               static_cast<double>(top) + static_cast<double>(size.height - 1) / 2);
  }
}

// A photograph-like texture, the model taught at one phase of the mean and its copy seen at each of the 15 others,
// a quarter, a half or three quarters of a pixel aside in x, y or both, with the texture round it.
void MeasureAtFractionalPixels(PixelSize size, int64_t accuracy, Errors& errors) {
  constexpr int64_t kMargin = 12;
  constexpr int kTextures = 2;
  const PixelSize sceneSize = {size.width + 2 * kMargin, size.height + 2 * kMargin};
  for (int texture = 0; texture < kTextures; ++texture) {
    const Picture fine = RenderBackground(4 * sceneSize.width + 4, 4 * sceneSize.height + 4, 300 + texture);
    const Picture taught = ReducedByFour(fine, 0, 0, sceneSize.width, sceneSize.height);
    const Model model = Prepared(Teach(ToImage(taught), {kMargin, kMargin, size.width, size.height}), accuracy);
    for (int phase = 1; phase < 16; ++phase) {
      const PixelPoint quarters = {phase % 4, phase / 4};
      const Picture scene = ReducedByFour(fine, 0, 0, sceneSize.width, sceneSize.height, quarters.x, quarters.y);
      errors.Add(
          Find(ToImage(scene), model),
          static_cast<double>(kMargin) - static_cast<double>(quarters.x) / 4 + static_cast<double>(size.width - 1) / 2,
          static_cast<double>(kMargin) - static_cast<double>(quarters.y) / 4 +
              static_cast<double>(size.height - 1) / 2);
    }
  }
}

// What the guide promises, in pixels, for models whose shorter side is at least `side`: for copies moved by a fraction
// of a pixel the mean and the 95th percentile, for copies on whole pixels at fine accuracy the mean and the worst.
struct Promise {
  int64_t side;
  double meanFine;
  double percentileFine;
  double meanDefault;
  double percentileDefault;
  double wholeMeanFine;
  double wholeLargestFine;
};

// A model under 12 pixels a side is searched at full resolution only, whatever the accuracy.
constexpr Promise kPromises[] = {
    {8, 0.31, 0.93, 0.31, 0.93, 0.18, 0.5},
    {12, 0.17, 0.58, 0.26, 0.77, 0.19, 0.45},
    {32, 0.11, 0.35, 0.15, 0.41, 0.1, 0.3},
    {64, 0.09, 0.26, 0.13, 0.36, 0.06, 0.12},
};

const Promise& PromiseFor(PixelSize size) {
  const int64_t side = std::min(size.width, size.height);
  const Promise* promise = std::begin(kPromises);
  for (const Promise& next : kPromises) {
    if (next.side <= side) promise = &next;
  }
  return *promise;
}

using Case = std::tuple<int64_t, PixelSize>;

class PositionAccuracyTest : public ApiTest, public ::testing::WithParamInterface<Case> {};

TEST_P(PositionAccuracyTest, IsWhatTheGuidePromises) {
  const auto& [accuracy, size] = GetParam();
  const WorkerCountScope oneWorker(1);
  Errors whole;
  Errors moved;
  MeasureAtWholePixels(size, accuracy, whole);
  MeasureAtFractionalPixels(size, accuracy, moved);

  const Promise& promise = PromiseFor(size);
  const bool isFine = accuracy == K_ACCURACY_FINE;
  EXPECT_LE(moved.Mean(), isFine ? promise.meanFine : promise.meanDefault);
  EXPECT_LE(moved.Percentile95(), isFine ? promise.percentileFine : promise.percentileDefault);
  if (isFine) {
    EXPECT_LE(whole.Mean(), promise.wholeMeanFine);
    EXPECT_LE(whole.Largest(), promise.wholeLargestFine);
  }
  // A copy that the first level passes over is another matter; enough must be found to judge the positions.
  EXPECT_LE(whole.missed + moved.missed, 2 * (kPlaces + 30) / 10);
}

std::string NameOf(const ::testing::TestParamInfo<Case>& info) {
  const auto& [accuracy, size] = info.param;
  return std::string(accuracy == K_ACCURACY_FINE ? "Fine" : "Default") + std::to_string(size.width) + "x" +
         std::to_string(size.height);
}

INSTANTIATE_TEST_SUITE_P(
    BySize, PositionAccuracyTest,
    ::testing::Combine(::testing::Values(int64_t{K_ACCURACY_FINE}, int64_t{K_ACCURACY_NORMAL}),
                       ::testing::Values(PixelSize{8, 8}, PixelSize{12, 12}, PixelSize{16, 16}, PixelSize{24, 24},
                                         PixelSize{32, 32}, PixelSize{48, 48}, PixelSize{64, 64}, PixelSize{120, 120},
                                         PixelSize{24, 8}, PixelSize{8, 24}, PixelSize{120, 40}, PixelSize{40, 120})),
    NameOf);

}  // namespace
}  // namespace kov::test
