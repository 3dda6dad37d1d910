#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "support/api_fixture.h"

namespace kov::test {
namespace {

using RobustnessTest = ApiTest;

// Whichever allocation fails, the call says so or does its work all the same, and nothing leaks.
TEST_F(RobustnessTest, EveryFailedAllocationIsReported) {
  const Workpiece workpiece{24, 24};
  const Pose pose{40, 35, 20};
  const HostImage image = ToImage(SceneWith(workpiece, {pose}, {80, 70}));
  KovImageSetRegionRectangle(image, 20, 30, 40, 40, pose.angle, K_UNITS_PIXEL);
  const HostImage pattern = ToImage(Render(workpiece));
  const HostImage canvas(80, 70);
  const GraphicList list(KovGraphicListAlloc());

  bool hasFailed = true;
  for (int64_t n = 1; hasFailed; ++n) {
    const LeakCheck leaks;
    const FailingAllocationScope failure(n);
    Model model;
    Model turned;
    Result result;
    const std::vector<std::function<void()>> steps = {
        [&] {
          model = Teach(pattern, {0, 0, 24, 24});
        },
        [&] { KpatSetDontCare(model, pattern, 0, 0, pattern.At(0, 0)); },
        [&] { KpatPreprocModel(K_NULL, model, K_DEFAULT); },
        [&] { turned = Model(KpatAllocRotatedModel(K_DEFAULT, model, 10, K_DEFAULT, K_MODEL_CLASSIC, nullptr)); },
        [&] { result = NewResult(); },
        [&] { KpatFindModel(image, model, result); },
        [&] { KpatDraw(K_DEFAULT, model, canvas, K_DRAW_IMAGE | K_DRAW_DONT_CARE, K_DEFAULT, K_DEFAULT); },
        [&] { KpatDraw(K_DEFAULT, result, list, K_DRAW_CROSS, K_DEFAULT, K_DEFAULT); },
    };
    int64_t error = K_ERROR_NONE;
    for (size_t i = 0; i < steps.size() && error == K_ERROR_NONE; ++i) {
      steps[i]();
      error = KovErrorCode();
    }
    hasFailed = failure.HasFailed();
    if (error == K_ERROR_NONE) {
      EXPECT_TRUE(AreAt(OccurrencesOf(result), {pose}, 0.5)) << "allocation " << n;
    } else {
      EXPECT_TRUE(hasFailed && error == K_ERROR_MEMORY) << "allocation " << n << ": " << KovErrorMessage();
    }
  }
}

// Draws arguments from the edges of their types and from the codes that mean something.
class WildArguments {
 public:
  explicit WildArguments(uint32_t seed) : random_(seed) {}

  template <typename T>
  T OneOf(std::initializer_list<T> values) {
    return values.begin()[random_() % values.size()];
  }

  int64_t Integer() {
    using Limits = std::numeric_limits<int64_t>;
    return OneOf<int64_t>({0,
                           1,
                           2,
                           3,
                           7,
                           20,
                           47,
                           -1,
                           -30,
                           100,
                           32767,
                           40000,
                           -32768,
                           K_DEFAULT,
                           K_EVERY,
                           K_ON,
                           K_OFF,
                           K_KEEP,
                           K_LEVEL_FROM_ANALYSIS,
                           int64_t{1} << 32,
                           Limits::max(),
                           Limits::min()});
  }

  double Real() {
    return OneOf({static_cast<double>(Integer()), static_cast<double>(Integer()), 0.05, -0.5, 1e30, -1e30, 1e300,
                  double{NAN}, double{INFINITY}});
  }

  int64_t Code() {
    return OneOf<int64_t>({static_cast<int64_t>(random_() % 60), 31 + static_cast<int64_t>(random_() % 27),
                           OneOf<int64_t>({1300, 1407, 1418, 8192, K_RESULT_X, K_RESULT_MODEL_SUM}), Integer()});
  }

 private:
  std::mt19937 random_;
};

TEST_F(RobustnessTest, WildArgumentsWithoutCheckingDoNoHarm) {
  const ArgumentCheckingScope unchecked(K_OFF);
  const Workpiece workpiece{20, 18};
  const Picture scene = SceneWith(workpiece, {{20, 20}, {44, 30}}, {64, 48});
  const HostImage canvas(40, 40);
  std::vector<double> values(64 * 48 * 2);

  for (uint32_t seed = 0; seed < 60; ++seed) {
    SCOPED_TRACE(seed);
    WildArguments wild(seed);
    const HostImage image = ToImage(scene);
    const Model model = Teach(workpiece);
    const Result result = NewResult(wild.OneOf<int64_t>({1, 3, K_DEFAULT, std::numeric_limits<int64_t>::max()}));
    const KovId models[] = {model, model};
    const KovId results[] = {result, result};
    const auto object = [&] { return wild.OneOf<KovId>({model, result}); };
    const std::initializer_list<std::function<void()>> calls = {
        [&] {
          Teach(image, {wild.Integer(), wild.Integer(), wild.Integer(), wild.Integer()}, wild.Integer());
        },
        [&] { Model(KpatAllocRotatedModel(K_DEFAULT, model, wild.Real(), wild.Integer(), wild.Integer(), nullptr)); },
        [&] { KpatSetAcceptance(model, wild.Real()); },
        [&] { KpatSetCertainty(model, wild.Real()); },
        [&] { KpatSetAccuracy(model, wild.Integer()); },
        [&] { KpatSetSpeed(model, wild.Integer()); },
        [&] { KpatSetNumber(model, wild.Integer()); },
        [&] { KpatSetCenter(model, wild.Real(), wild.Real()); },
        [&] { KpatSetPosition(model, wild.Integer(), wild.Integer(), wild.Integer(), wild.Integer()); },
        [&] { KpatSetPosition(model, 0, 0, 0, 0), KpatSetCenter(model, K_DEFAULT, K_DEFAULT); },
        [&] { KpatSetDontCare(model, canvas, wild.Integer(), wild.Integer(), wild.Integer()); },
        [&] { KpatSetSearchParameter(model, wild.Code(), wild.Real()); },
        [&] { KpatSetSearchParameter(object(), wild.Code(), wild.Real()); },
        [&] { KpatPreprocModel(K_NULL, model, wild.Integer()); },
        [&] { KpatInquire(object(), wild.Code(), values.data()); },
        [&] { KpatCopy(model, canvas, wild.Integer()); },
        [&] {
          KovImageSetRegionRectangle(image, wild.Real(), wild.Real(), wild.Real(), 30, wild.Real(), K_UNITS_PIXEL);
        },
        [&] { KovImageSetRegion(image, K_NULL); },
        [&] {
          KpatFindMultipleModel(image, models, results, 2, wild.OneOf<int64_t>({0, 1, wild.Integer()}));
        },
        [&] { KpatGetResultOutputUnits(result, wild.Code(), wild.Integer(), values.data()); },
        [&] {
          KpatDraw(K_DEFAULT, object(), canvas, wild.Integer(), wild.Integer(), wild.OneOf({0, K_ORIGINAL}));
        },
    };
    for (int step = 0; step < 60; ++step) {
      wild.OneOf(calls)();
      KpatFindModel(image, model, result);
      for (const Occurrence& found : OccurrencesOf(result))
        ASSERT_TRUE(found.score >= 0 && found.score <= 100.1) << found;
    }
  }
}

}  // namespace
}  // namespace kov::test
