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

struct Errors {
  double sum = 0;
  double largest = 0;
  int found = 0;
  int missed = 0;

  void Add(const std::vector<Occurrence>& occurrences, double x, double y) {
    if (occurrences.size() != 1) {
      ++missed;
      return;
    }
    const double error = std::hypot(occurrences[0].x - x, occurrences[0].y - y);
    sum += error;
    largest = std::max(largest, error);
    ++found;
  }
  double Mean() const { return found == 0 ? INFINITY : sum / found; }
};

Model Prepared(Model model, int64_t accuracy) {
  KpatSetAccuracy(model, accuracy);
  KpatPreprocModel(K_NULL, model, K_DEFAULT);
  return model;
}

// Crops of a photograph-like texture, taught from one sheet and pasted pixel for pixel into another.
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

// A fine-grained pattern drawn from its formula at places that step through the fractions of a pixel.
void MeasureAtFractionalPixels(PixelSize size, int64_t accuracy, Errors& errors) {
  const PixelSize sceneSize = {size.width + 2 * kRoom, size.height + 2 * kRoom};
  for (int place = 0; place < kPlaces; ++place) {
    const Workpiece workpiece{size.width, size.height, static_cast<uint32_t>(place + 1), 2};
    const Model model = Prepared(Teach(workpiece), accuracy);
    const Pose pose = {static_cast<double>(sceneSize.width - 1) / 2 + place * 0.37 - 6,
                       static_cast<double>(sceneSize.height - 1) / 2 + place * 0.29 - 4.5};
    errors.Add(Find(ToImage(SceneWith(workpiece, {pose}, sceneSize)), model), pose.x, pose.y);
  }
}

// What the guide promises, in pixels, for models whose shorter side is at least `side`.
struct Promise {
  int64_t side;
  double largestFine;
  double meanFine;
  double largestDefault;
  double meanDefault;
};

// A model under 12 pixels a side is searched at full resolution only, whatever the accuracy.
constexpr Promise kPromises[] = {
    {8, 0.6, 0.2, 0.6, 0.2},
    {12, 0.5, 0.2, 0.75, 0.45},
    {32, 0.3, 0.1, 0.7, 0.45},
    {64, 0.2, 0.05, 0.6, 0.45},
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
  Errors errors;
  MeasureAtWholePixels(size, accuracy, errors);
  MeasureAtFractionalPixels(size, accuracy, errors);

  const Promise& promise = PromiseFor(size);
  const bool isFine = accuracy == K_ACCURACY_FINE;
  EXPECT_LE(errors.largest, isFine ? promise.largestFine : promise.largestDefault);
  EXPECT_LE(errors.Mean(), isFine ? promise.meanFine : promise.meanDefault);
  // A copy that the first level passes over is another matter; enough must be found to judge the positions.
  EXPECT_LE(errors.missed, 2 * kPlaces / 10);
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
