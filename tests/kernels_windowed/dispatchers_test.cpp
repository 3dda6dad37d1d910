/*
 * Calls the dispatchers of the windowed correlation and reads from their status whether the kernel
 * ran on the calling thread or was split among workers. Each test runs once per family, and a
 * family whose instructions the processor lacks is skipped. The tests that look at splitting go
 * through one helper, which gives the dispatcher a fresh result plane and compares the scores with
 * brute force before it returns the status. Worker counts are set by scope objects before the
 * call, and the threshold is a global reached through the parameter.
 */
#include "kernels_windowed/dispatchers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "host/host_api.h"
#include "kernels/task_context.h"
#include "kernels_windowed/windowed_scene.h"
#include "support/host_scopes.h"

namespace kov::test {
namespace {

using namespace kov::pat;

struct Dispatchers {
  const char* name;
  Arithmetic arithmetic;
  WindowedDispatcher<uint16_t>* u16;
  WindowedDispatcher<float>* f32;
  // The status when the kernel runs on the calling thread: 74 for the AVX2 families, 62 for the
  // SSE4.1 ones.
  int64_t statusOnCaller;
  std::atomic<double>* threshold;
  bool heedsThreshold;
};

constexpr int64_t kOnWorkers = 64;

class WindowedDispatchOnThreads : public testing::TestWithParam<Dispatchers> {
 protected:
  // A skip in SetUp also keeps the test body from running, so no kernel is entered that the
  // processor cannot execute.
  void SetUp() override {
    if (!CanRun(GetParam().arithmetic)) GTEST_SKIP() << "the processor lacks the instruction set";
  }

  template <typename Element>
  static int64_t RunAndCheck(WindowedDispatcher<Element>* dispatcher, const Scene& scene, Size resultSize,
                             Score score) {
    const Plane<Element> result(resultSize);
    const auto request = scene.Request(result, score.kind, score.subKind, 1000);
    const WindowedStatus status = dispatcher(request);
    EXPECT_TRUE(HoldsScores(result, scene, request, GetParam().arithmetic));
    return static_cast<int64_t>(status);
  }

  static int64_t StatusFor(const Scene& scene, Size resultSize) {
    return RunAndCheck(GetParam().f32, scene, resultSize, kWholeMapScores[0]);
  }

  const SplitEverythingScope splitEverything_;
};

TEST_P(WindowedDispatchOnThreads, RunsTheKernelOfEveryScoreWithAnyNumberOfWorkers) {
  // The lines of the first scene fit the dispatcher's own frame; those of the second do not.
  for (const Size positions : {Size{9, 7}, Size{70, 23}}) {
    const Scene scene({{9, 4}, positions});
    for (const int64_t workers : {1, 2, 5}) {
      const WorkerCountScope workerCount(workers);
      const int64_t status = workers == 1 ? GetParam().statusOnCaller : kOnWorkers;
      for (const Score score : kWholeMapScores) {
        EXPECT_EQ(RunAndCheck(GetParam().u16, scene, positions, score), status);
        EXPECT_EQ(RunAndCheck(GetParam().f32, scene, positions, score), status);
      }
    }
  }
}

TEST_P(WindowedDispatchOnThreads, SplitsFromThreeResultRowsOnEvenIfTheImageAllowsFewer) {
  const WorkerCountScope workerCount(4);
  const Scene scene({{9, 4}, {20, 2}});
  // The image allows only two rows of positions, but the split follows the result: 2 rows stay on
  // the caller, 3 already go to workers. The surplus rows must stay untouched.
  EXPECT_EQ(StatusFor(scene, {20, 2}), GetParam().statusOnCaller);
  EXPECT_EQ(StatusFor(scene, {20, 3}), kOnWorkers);
  EXPECT_EQ(StatusFor(scene, {20, 12}), kOnWorkers);
}

TEST_P(WindowedDispatchOnThreads, OnlyNarrowSumsWaitForTheThreshold) {
  const WorkerCountScope workerCount(4);
  const Scene scene({{9, 4}, {20, 6}});
  *GetParam().threshold = 9 * 4 * 21 * 6;
  // The work counts the 21 columns of the result, not the 20 that the image allows: 9 * 4 * 21 * 6
  // = 4536. Work equal to the threshold is still split; at 4537 a Sum32 family stays on the
  // caller.
  EXPECT_EQ(StatusFor(scene, {21, 6}), kOnWorkers);
  *GetParam().threshold += 1;
  EXPECT_EQ(StatusFor(scene, {21, 6}), GetParam().heedsThreshold ? GetParam().statusOnCaller : kOnWorkers);
}

TEST_P(WindowedDispatchOnThreads, DoesNotSplitInsideParallelWork) {
  const WorkerCountScope workerCount(4);
  const Scene scene({{9, 4}, {20, 12}});
  TaskContext task;
  ASSERT_EQ(task.TryStartThreads(2), 2);
  // Four workers are allowed and twelve rows are enough to split, so only the surrounding task can
  // keep the work on the caller.
  task.RunAll([&](int64_t) { EXPECT_EQ(StatusFor(scene, {20, 12}), GetParam().statusOnCaller); });
}

TEST_P(WindowedDispatchOnThreads, TakesTheDefaultScaleForItsCodeAndForNaN) {
  const Scene scene({{9, 4}, {20, 3}});
  for (const double scale : {4294967295.0, std::nan("")}) {
    const Plane<uint16_t> result(scene.Positions());
    auto request = scene.Request(result, ScoreKind::kNormalized, ScoreSubKind::kCoefficient, scale);
    GetParam().u16(request);
    // The dispatcher was given the odd scale; the reference now uses 32767, which must have taken
    // its place.
    request.scale = 32767;
    EXPECT_TRUE(HoldsScores(result, scene, request, GetParam().arithmetic));
  }
}

TEST_P(WindowedDispatchOnThreads, DeclinesScoresThatHaveNoKernel) {
  const Scene scene({{9, 4}, {20, 3}});
  const Plane<uint16_t> result(scene.Positions());
  // Sub-kinds just outside 4000 to 4003, then kinds without a kernel despite a valid sub-kind. The
  // first pair is spelled out because the type of the list is deduced from it.
  for (const auto& [kind, subKind] : {std::pair{1, 3999}, {1, 4004}, {0, 4000}, {3, 4000}}) {
    EXPECT_EQ(GetParam().u16(scene.Request(result, ScoreKind{kind}, ScoreSubKind{subKind}, 1)), WindowedStatus{0});
  }
  EXPECT_TRUE(result.IsUntouched());
}

INSTANTIATE_TEST_SUITE_P(
    Families, WindowedDispatchOnThreads,
    testing::Values(Dispatchers{"Avx2Sum32", Arithmetic::kAvx2Sum32, WindowedCorrelationAvx2Sum32U16,
                                WindowedCorrelationAvx2Sum32F32, 74, &HostMpWindowedThresholdAvx2, true},
                    Dispatchers{"Avx2Sum64", Arithmetic::kAvx2Sum64, WindowedCorrelationAvx2Sum64U16,
                                WindowedCorrelationAvx2Sum64F32, 74, &HostMpWindowedThresholdAvx2, false},
                    Dispatchers{"Sse41Sum32", Arithmetic::kSse41Sum32, WindowedCorrelationSse41Sum32U16,
                                WindowedCorrelationSse41Sum32F32, 62, &HostMpWindowedThresholdSse41, true},
                    Dispatchers{"Sse41Sum64", Arithmetic::kSse41Sum64, WindowedCorrelationSse41Sum64U16,
                                WindowedCorrelationSse41Sum64F32, 62, &HostMpWindowedThresholdSse41, false}),
    [](const auto& family) { return std::string(family.param.name); });

}  // namespace
}  // namespace kov::test
