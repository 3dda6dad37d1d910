/*
 * Checks which code path a windowed correlation request takes and whether its scores are right.
 * The fixture caps the reported processor features, and RunAndCheck sends one scene through the
 * 16-bit and the float entry point, compares their statuses and verifies both results for the
 * expected arithmetic. In the returned status, 74, 62, 26 and 1000 stand for AVX2, SSE4.1, SSE2
 * and plain code, and 64 for work split among threads. Further tests cover thread thresholds,
 * floating-point control, rejected requests and the division of rows.
 */
#include "kernels_windowed/chooser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "host/host_api.h"
#include "kernels_windowed/position_kernel_choice.h"
#include "kernels_windowed/region.h"
#include "kernels_windowed/windowed_scene.h"
#include "support/child_process.h"
#include "support/host_scopes.h"

namespace kov::test {
namespace {

using namespace kov::pat;

constexpr WindowedPaths kPlain{0}, kSse2{0x4}, kOtherSse2{0x8}, kSse41{0x40}, kAvx2{0x200};
constexpr WindowedPaths kAll = kSse2 | kSse41 | kAvx2;
constexpr Score kCoefficient = kWholeMapScores[0], kCovariance = kWholeMapScores[4], kDifference{ScoreKind{3}};

const auto kCaps = testing::Values(kAllFeatures, kFeatureSse, int64_t{0});

std::string CapName(const testing::TestParamInfo<int64_t>& cap) {
  return cap.param == kAllFeatures ? "Avx2" : cap.param == kFeatureSse ? "Sse41" : "Plain";
}

// Runs as if the processor had at most the instruction sets of the parameter, so that a processor without AVX2, or
// this one under the cap, still tests every path that it has.
class WindowedChooser : public testing::TestWithParam<int64_t> {
 protected:
  struct Call {
    Score score = kCoefficient;
    WindowedPaths paths = kAll;
    Arithmetic expected = Arithmetic::kRowRunner;
    // Makes the result larger than the set of valid positions, to see how the surplus columns and
    // rows are treated.
    Size beyondPositions = {0, 0};
  };

  // The paths that the processor has, as far as the cap lets the test use them.
  static WindowedPaths Available() {
    const int64_t features = HostCacheInquire(ProcessorItem::kFeatures);
    const WindowedPaths sse = (features & kFeatureSse) != 0 ? kSse2 | kOtherSse2 | kSse41 : kPlain;
    return (features & kFeatureAvx2) != 0 ? sse | kAvx2 : sse;
  }

  // True if paths has no bit outside the available ones. kPlain has no bits and therefore passes
  // under every cap.
  static bool CanTake(WindowedPaths paths) {
    return (static_cast<uint64_t>(paths) & ~static_cast<uint64_t>(Available())) == 0;
  }

  // Whether a request that may take every available path can end as `status` says.
  static bool CanEndAs(int64_t status) {
    switch (status) {
      case 74:
        return CanTake(kAvx2);
      case 62:
        return CanTake(kSse41);
      case 26:
        return CanTake(kSse2);
      default:
        return true;
    }
  }

  // Fills and checks a map of each element type, and returns the status that both calls gave. Of the call's paths, it
  // offers only those that the processor has.
  static int64_t RunAndCheck(const Scene& scene, const Call& call) {
    const Size size{scene.Positions().width + call.beyondPositions.width,
                    scene.Positions().height + call.beyondPositions.height};
    const Plane<uint16_t> words(size);
    const Plane<float> floats(size);
    // The scale is far above what 16 bits hold. Further down it is replaced by 32767 before the
    // check, which states that the 16-bit entry point must score as if that had been the scale.
    auto wordRequest = scene.Request(words, call.score.kind, call.score.subKind, 4294967295.0);
    const auto floatRequest = scene.Request(floats, call.score.kind, call.score.subKind, 1000);
    // Bits the processor lacks are removed here, so a call may name kAll under any cap.
    const auto paths =
        static_cast<WindowedPaths>(static_cast<uint64_t>(call.paths) & static_cast<uint64_t>(Available()));

    const WindowedStatus status = ComputeWindowedCorrelationU16(wordRequest, scene.Step(), paths);
    EXPECT_EQ(ComputeWindowedCorrelationFloat(floatRequest, scene.Step(), paths), status);

    wordRequest.scale = 32767;
    EXPECT_TRUE(HoldsScores(words, scene, wordRequest, call.expected));
    EXPECT_TRUE(HoldsScores(floats, scene, floatRequest, call.expected));
    return static_cast<int64_t>(status);
  }

  const FeatureMaskScope cap_{GetParam()};
  // Keeps status 64 out of the way, as it would hide which path ran. Tests about threads raise the
  // count themselves.
  const WorkerCountScope oneWorker_{1};
};

INSTANTIATE_TEST_SUITE_P(UpTo, WindowedChooser, kCaps, CapName);

using WindowedChooserOnThreads = WindowedChooser;
INSTANTIATE_TEST_SUITE_P(UpTo, WindowedChooserOnThreads, kCaps, CapName);

TEST_P(WindowedChooser, TakesTheFastestPathThatCanServeTheRequest) {
  using enum Arithmetic;
  // An empty call means the coefficient, all paths and row-runner arithmetic. The cases sit on
  // either side of each limit: a model 8 wide with 10 positions spans 17 image pixels and is
  // dispatched, while 9 positions span 16 and fall back to 26. Status 74 alone does not prove a
  // dispatcher ran, since the model 32 wide and 1 high gets it from a row runner; the expected
  // arithmetic tells them apart.
  const struct {
    const char* what;
    Scene::Setup setup;
    Call call;
    int64_t status;
  } cases[] = {
      {"the least that is dispatched", {{8, 2}, {10, 2}}, {kCoefficient, kAll, kAvx2Sum32}, 74},
      {"the narrowest result", {{10, 2}, {8, 2}}, {kCovariance, kAll, kAvx2Sum32}, 74},
      {"one column in a wide result", {{17, 2}, {1, 1}}, {kCoefficient, kAll, kAvx2Sum32, {7, 1}}, 74},
      {"no AVX2", {{8, 2}, {10, 2}}, {kCovariance, kSse2 | kSse41, kSse41Sum32}, 62},
      {"SSE2 only", {{8, 2}, {10, 2}}, {kCoefficient, kSse2}, 26},
      {"the other SSE2 bit", {{8, 2}, {10, 2}}, {kCoefficient, kOtherSse2}, 26},
      {"image 16 wide", {{8, 2}, {9, 2}}, {}, 26},
      {"model 7 wide", {{7, 2}, {20, 2}}, {}, 1000},
      {"model 1 high", {{31, 1}, {10, 2}}, {}, 26},
      {"model 1 high and 32 wide", {{32, 1}, {10, 2}}, {}, 74},
      {"result 7 wide", {{20, 2}, {7, 2}}, {}, 26},
      {"result 1 high", {{20, 2}, {10, 1}}, {}, 26},
      {"mask", {.model = {20, 2}, .positions = {10, 2}, .masked = true}, {kCoefficient, kSse41 | kAvx2}, 1000},
      {"step 2", {.model = {20, 2}, .positions = {10, 2}, .step = 2}, {}, 26},
      {"mean difference", {{20, 2}, {10, 2}}, {kDifference}, 26},
  };
  for (const auto& [what, setup, call, status] : cases) {
    if (!CanEndAs(status)) continue;
    SCOPED_TRACE(what);
    EXPECT_EQ(RunAndCheck(Scene(setup), call), status);
  }
}

TEST_P(WindowedChooser, GivesLargeModelsWideSums) {
  // 300 * 230 = 69000 pixels, beyond the 65536 from which the sums are 64 bits wide.
  const Scene scene({{300, 230}, {8, 2}, Noise(1, 254, 2), Noise(2, 254, 2)});
  if (CanTake(kAvx2)) {
    EXPECT_EQ(RunAndCheck(scene, {kCoefficient, kAvx2, Arithmetic::kAvx2Sum64}), 74);
  }
  if (CanTake(kSse41)) {
    EXPECT_EQ(RunAndCheck(scene, {kCoefficient, kSse41, Arithmetic::kSse41Sum64}), 62);
  }

  // Large enough for 32 bits to overflow even with step 2 and a mask.
  for (const bool masked : {false, true}) {
    for (const int64_t step : {1, 2}) {
      const Scene large({{600, 600}, {1, 1}, Noise(1, 254, 2), Noise(2, 254, 2), Guard::kAfter, masked, step});
      for (const WindowedPaths paths : {kPlain, kSse2, kAvx2}) {
        if (CanTake(paths)) RunAndCheck(large, {kCoefficient, paths});
      }
    }
  }
}

TEST_P(WindowedChooserOnThreads, WideSumsBeginAt65536Pixels) {
  // Only the dispatchers with wide sums split whatever the threshold.
  if (!CanTake(kAvx2)) {
    GTEST_SKIP() << (GetParam() == kAllFeatures ? "the processor lacks AVX2"
                                                : "this suite's instruction-set cap rules out AVX2");
  }
  const WorkerCountScope workerCount(2);
  const ThresholdScope never(INT64_MAX);
  // 255 * 257 = 65535 pixels still use 32-bit sums, which obey the threshold and stay on one
  // thread. The next line has 65536, and its status 64 shows a split that even INT64_MAX does not
  // prevent.
  EXPECT_EQ(RunAndCheck(Scene({{255, 257}, {8, 3}}), {kCoefficient, kAvx2, Arithmetic::kAvx2Sum32}), 74);
  EXPECT_EQ(RunAndCheck(Scene({{256, 256}, {8, 3}}), {kCoefficient, kAvx2, Arithmetic::kAvx2Sum64}), 64);
}

TEST_P(WindowedChooser, RowRunnersMatchBruteForceForEveryScoreMaskAndStep) {
  for (const bool masked : {false, true}) {
    for (const int64_t step : {1, 2}) {
      // Six positions, or seven result columns with the surplus, stay below the 8 that the
      // dispatchers need, so even kAvx2 ends in a row runner.
      const Scene scene({{37, 5}, {6, 4}, PartlyFlat(38), Noise(2), Guard::kAfter, masked, step});
      for (const auto& [paths, status] : {std::pair{kPlain, 1000}, {kSse2, 26}, {kAvx2, 74}}) {
        if (!CanTake(paths)) continue;
        SCOPED_TRACE(testing::Message() << "masked " << masked << ", step " << step << ", status " << status);
        for (const Score score : kWholeMapScores) {
          EXPECT_EQ(RunAndCheck(scene, {score, paths, Arithmetic::kRowRunner, {1, 2}}), status);
        }
        EXPECT_EQ(RunAndCheck(scene, {kDifference, paths}), status);
      }
    }
  }
}

TEST_P(WindowedChooser, RowRunnersStoreZeroForScoresThatNoIntegerHolds) {
  Scene scene({{30, 30}, {1, 1}, Noise(1), Noise(1)});
  const Plane<uint16_t> result({1, 1});
  const auto storedFor = [&](Score score, double scale) {
    // Starts from 1, so that a zero can only have been written by the call.
    result.At(0, 0) = 1;
    ComputeWindowedCorrelationU16(scene.Request(result, score.kind, score.subKind, scale), 1, kPlain);
    return result.At(0, 0);
  };
  EXPECT_EQ(storedFor(kCovariance, 1), 0);
  EXPECT_EQ(storedFor(kCoefficient, std::nan("")), 0);
  // With no pixels the mean difference has nothing to divide by.
  scene.model.pixelCount = 0;
  EXPECT_EQ(storedFor(kDifference, 1), 0);
}

// In a child process, because a trap would end the process that it hits.
TEST_P(WindowedChooser, RowRunnersRaiseNoExceptionThatTheCallerUnmaskedAndRestoreItsControl) {
  const struct {
    const char* what;
    Score score;
    double scale;
    void (*tamper)(WindowedModelView& model);
  } cases[] = {
      {"mean difference over no pixels", kDifference, 1, [](WindowedModelView& model) { model.pixelCount = 0; }},
      {"squared coefficient at scale 0", kWholeMapScores[1], 0, [](WindowedModelView&) {}},
      {"coefficient of a model with a negative term", kCoefficient, 32767,
       [](WindowedModelView& model) { model.modelTerm = -model.modelTerm; }},
  };
  constexpr uint32_t kHostile = kTrapInvalidAndDivide | kRoundTowardZero;
  // The bits for invalid operation and division by zero in the SSE control register.
  constexpr uint32_t kInvalidAndDivideFlags = 0x05;
  for (const auto& c : cases) {
    // Too narrow a result for the dispatchers; some windows are flat.
    Scene scene({.model = {32, 3}, .positions = {5, 4}, .paintImage = PartlyFlat(35)});
    c.tamper(scene.model);
    for (const WindowedPaths paths : {kPlain, kSse2, kAvx2}) {
      if (!CanTake(paths)) continue;
      ChildProcess child([&] {
        // The results live in the child's memory, so they are also checked there, and only a
        // verdict reaches the parent.
        const Plane<uint16_t> words(scene.Positions());
        const Plane<float> floats(scene.Positions());
        const auto wordRequest = scene.Request(words, c.score.kind, c.score.subKind, c.scale);
        const auto floatRequest = scene.Request(floats, c.score.kind, c.score.subKind, c.scale);
        // Starts with all the flags raised. Afterwards the traps and the rounding mode must be
        // back and the invalid and divide flags cleared, with the other flags still set.
        const uint32_t after = RunWithFloatControl(kHostile | kAllFloatFlags, [&] {
          ComputeWindowedCorrelationU16(wordRequest, 1, paths);
          ComputeWindowedCorrelationFloat(floatRequest, 1, paths);
        });
        return after == (kHostile | (kAllFloatFlags & ~kInvalidAndDivideFlags)) &&
               HoldsScores(words, scene, wordRequest, Arithmetic::kRowRunner) &&
               HoldsScores(floats, scene, floatRequest, Arithmetic::kRowRunner);
      });
      EXPECT_TRUE(child.Succeeded()) << c.what << ", paths " << static_cast<uint64_t>(paths);
    }
  }
}

// The caller's thread rounds to nearest as the workers do, so the number of workers changes no score.
TEST_P(WindowedChooserOnThreads, ScoresAlikeOnAnyNumberOfWorkersWhateverTheCallersRoundingMode) {
  const Scene scene({{12, 12}, {60, 30}, Waves(1), Waves(2)});
  const SplitEverythingScope split;
  const struct {
    WindowedPaths paths;
    Arithmetic arithmetic;
  } routes[] = {{kPlain, Arithmetic::kRowRunner},
                {kSse2, Arithmetic::kRowRunner},
                {kSse41, Arithmetic::kSse41Sum32},
                {kAvx2, Arithmetic::kAvx2Sum32}};
  for (const auto& route : routes) {
    const WindowedPaths paths = route.paths;
    const Arithmetic arithmetic = route.arithmetic;
    if (!CanTake(paths)) continue;
    for (const uint32_t rounding : {kRoundTowardZero, kRoundUp, kRoundDown}) {
      for (const int64_t workers : {1, 4}) {
        const WorkerCountScope workerCount(workers);
        for (const Score score : kWholeMapScores) {
          const Plane<uint16_t> words(scene.Positions());
          const Plane<float> floats(scene.Positions());
          const auto wordRequest = scene.Request(words, score.kind, score.subKind, 32767);
          const auto floatRequest = scene.Request(floats, score.kind, score.subKind, 1000);
          // The calculation may raise flags, so these are masked out and only the exception masks
          // and the rounding mode are compared.
          EXPECT_EQ(RunWithFloatControl(kDefaultFloatControl | rounding,
                                        [&] {
                                          ComputeWindowedCorrelationU16(wordRequest, 1, paths);
                                          ComputeWindowedCorrelationFloat(floatRequest, 1, paths);
                                        }) &
                        ~kAllFloatFlags,
                    kDefaultFloatControl | rounding);
          SCOPED_TRACE(testing::Message()
                       << "paths " << static_cast<uint64_t>(paths) << ", rounding " << rounding << ", " << workers
                       << " workers, sub-kind " << static_cast<int64_t>(score.subKind));
          EXPECT_TRUE(HoldsScores(words, scene, wordRequest, arithmetic));
          EXPECT_TRUE(HoldsScores(floats, scene, floatRequest, arithmetic));
        }
      }
    }
  }
}

TEST_P(WindowedChooserOnThreads, RowRunnersSplitFromTheThresholdOfTheirKernelOn) {
  const struct {
    WindowedPaths paths;
    Score score;
    int64_t step;
    // A reference to the global itself, so the loop below can change the threshold of one kernel
    // and leave the others alone.
    std::atomic<double>& threshold;
  } cases[] = {{kPlain, kCoefficient, 1, HostMpPositionSumsThresholdC},
               {kPlain, kDifference, 2, HostMpPositionDiffThresholdC},
               {kSse2, kCovariance, 2, HostMpPositionSumsThresholdSse2},
               {kSse2, kDifference, 1, HostMpPositionDiffThresholdSse2},
               {kAvx2, kCoefficient, 1, HostMpPositionSumsThresholdAvx2},
               {kAvx2, kCoefficient, 2, HostMpPositionSumsThresholdAvx2Step2},
               {kAvx2, kDifference, 1, HostMpPositionDiffThresholdAvx2},
               {kAvx2, kDifference, 2, HostMpPositionDiffThresholdAvx2Step2}};
  const WorkerCountScope workerCount(3);
  for (const auto& [paths, score, step, threshold] : cases) {
    if (!CanTake(paths)) continue;
    const Scene scene({.model = {32, 3}, .positions = {5, 11}, .step = step});
    const Call call{score, paths, Arithmetic::kRowRunner, {1, 1}};
    // Must come before the assignment below, which then lowers just one threshold. A runner that
    // consulted another kernel's threshold would not split and would miss status 64.
    const ThresholdScope neverForOtherKernels(INT64_MAX);
    // Model pixels times valid positions, 5280. Splitting starts at equality, so one more prevents
    // it. Neither step 2 nor the surplus result cells change the product.
    threshold = 32 * 3 * 5 * 11;
    EXPECT_EQ(RunAndCheck(scene, call), 64);
    threshold += 1;
    EXPECT_NE(RunAndCheck(scene, call), 64);
    // A single row of positions cannot be shared out, even at threshold 0.
    threshold = 0;
    EXPECT_NE(RunAndCheck(Scene({.model = {32, 3}, .positions = {5, 1}, .step = step}), call), 64);
  }
}

TEST(PositionThresholds, AnswerTheByteOfTheirGroupWithEveryBitSet) { EXPECT_EQ(PositionThresholdsByte(), 0xFF); }

TEST_P(WindowedChooser, WritesNothingForAnUnknownScoreOrStepOrAModelThatDoesNotFit) {
  const Scene scene({{9, 4}, {20, 3}});
  const Plane<float> result(scene.Positions());
  for (const WindowedPaths paths : {kPlain, Available()}) {
    // Each entry spoils one thing: an unknown kind, a sub-kind just outside the accepted ones, or
    // a step other than 1 and 2.
    for (const auto& [kind, subKind, step] :
         {std::tuple{0, 4000, 1}, {4, 4000, 1}, {1, 3999, 1}, {1, 4004, 2}, {1, 4000, 0}, {2, 0, 3}}) {
      const auto request = scene.Request(result, ScoreKind{kind}, ScoreSubKind{subKind}, 1);
      EXPECT_EQ(ComputeWindowedCorrelationFloat(request, step, paths), WindowedStatus::kNotRun);
    }
    auto request = scene.Request(result, kCoefficient.kind, kCoefficient.subKind, 1);
    // An image 2 high cannot hold a model 4 high. Unlike the entries above, this request is
    // accepted and returns an ordinary status, but it has no positions to write.
    request.image.height = 2;
    EXPECT_NE(ComputeWindowedCorrelationFloat(request, 1, paths), WindowedStatus::kNotRun);
  }
  EXPECT_TRUE(result.IsUntouched());
}

TEST(RowRunnerShare, IsEvenAtStepTwoForAllWorkersButTheLast) {
  const auto shares = [](int64_t rows, int64_t step) {
    std::vector<int64_t> firstsAndCounts;
    for (int64_t worker = 0; worker < 3; ++worker) {
      const Share share = RowRunnerShare(rows, step, 3, worker);
      firstsAndCounts.insert(firstsAndCounts.end(), {share.first, share.count});
    }
    return firstsAndCounts;
  };
  // Each pair is a first row and a count, and each share starts where the one before it ends. At
  // step 2 ten rows become 4, 4 and 2, and nine become 4, 2 and 3, so only the last count may be
  // odd. At step 1 eleven rows give 11 / 3 = 3 to each worker, and the last adds the remaining 2.
  EXPECT_EQ(shares(10, 2), (std::vector<int64_t>{0, 4, 4, 4, 8, 2}));
  EXPECT_EQ(shares(9, 2), (std::vector<int64_t>{0, 4, 4, 2, 6, 3}));
  EXPECT_EQ(shares(11, 1), (std::vector<int64_t>{0, 3, 3, 3, 6, 5}));
}

}  // namespace
}  // namespace kov::test
