/*
 * Routes a windowed correlation to the first implementation that accepts it. Compute turns away
 * requests that have no kernel, offers suitable ones to the dispatchers from the fastest down, and
 * falls back to RunRowByRow, which may split the rows over a team of workers. The two entry points
 * differ only in the route table for their element type.
 */
#include "kernels_windowed/chooser.h"

#include "kernels/floating_point_bracket.h"
#include "kernels_windowed/dispatchers.h"
#include "kernels_windowed/position_kernel_choice.h"
#include "kernels_windowed/region.h"
#include "kernels_windowed/row_runner.h"
#include "kernels_windowed/worker_team.h"

namespace kov::pat {
namespace {

constexpr int64_t kMinDispatchedImageWidth = 17;
constexpr int64_t kMinDispatchedWidth = 8;   // of the model and of the result
constexpr int64_t kMinDispatchedHeight = 2;  // likewise
// A product of two 8-bit pixels is at most 255 * 255 = 65025, so 65535 of them sum to at most
// 4,261,413,375, which is below 2^32.
constexpr int64_t kSum32AreaLimit = 65536;
// By the same bound, fewer than 2^47 products stay below 2^63.
constexpr int64_t kSum64AreaLimit = int64_t{1} << 47;

template <ScoreElement Element>
struct DispatcherPair {
  WindowedPaths path;
  WindowedDispatcher<Element>* sum32;
  WindowedDispatcher<Element>* sum64;
};

// Everything that can fill a map of one element type, fastest first.
template <ScoreElement Element>
struct Routes {
  DispatcherPair<Element> dispatchers[2];
  void (*runScoreRows)(const RowRunnerJob<Element>& job, int64_t worker);
};

constexpr Routes<uint16_t> kU16Routes{
    {{WindowedPaths::kAvx2, WindowedCorrelationAvx2Sum32U16, WindowedCorrelationAvx2Sum64U16},
     {WindowedPaths::kSse41, WindowedCorrelationSse41Sum32U16, WindowedCorrelationSse41Sum64U16}},
    RunScoreRowsU16};

constexpr Routes<float> kFloatRoutes{
    {{WindowedPaths::kAvx2, WindowedCorrelationAvx2Sum32F32, WindowedCorrelationAvx2Sum64F32},
     {WindowedPaths::kSse41, WindowedCorrelationSse41Sum32F32, WindowedCorrelationSse41Sum64F32}},
    RunScoreRowsFloat};

bool HasKernel(ScoreKind kind, ScoreSubKind subKind, int64_t step) {
  if (step != 1 && step != 2) return false;
  // The sub-kind matters only for normalized scores; for the other kinds an unknown one is not
  // rejected.
  if (kind == ScoreKind::kNormalized) return IsKnown(subKind);
  return kind == ScoreKind::kCovariance || kind == ScoreKind::kMeanDifference;
}

template <typename Element>
bool IsWorthDispatching(const View<Element>& view) {
  return view.width >= kMinDispatchedWidth && view.height >= kMinDispatchedHeight;
}

template <ScoreElement Element>
bool SuitsDispatchers(const WindowedRequest<Element>& request, int64_t step) {
  // An 8 by 2 model on an image 17 wide, with a result 10 wide and 2 high, just passes. A mask,
  // mean differences or step 2 lead to the row runner whatever the size.
  return !request.mask && request.kind != ScoreKind::kMeanDifference && step == 1 &&
         request.image.width >= kMinDispatchedImageWidth && IsWorthDispatching(request.model) &&
         IsWorthDispatching(request.result) && request.model.width * request.model.height < kSum64AreaLimit;
}

template <ScoreElement Element>
WindowedStatus RunRowByRow(const Routes<Element>& routes, const WindowedRequest<Element>& request, int64_t step,
                           WindowedPaths paths) {
  const ScoredRegion region = ScoredRegionOf(request.result.width, request.result.height, request.image, request.model);
  const PositionKernelChoice choice =
      ChoosePositionKernel(request.model, request.kind, {request.mask.has_value(), step}, paths);
  const bool isWorthSplitting = region.rows > 1 && WorkOf(region, request.model) >= choice.threshold;

  // At step 2 the team is asked for half as many workers as there are rows, for example 4 for 9
  // rows.
  WorkerTeam team(isWorthSplitting ? region.rows / step : 0);
  RowRunnerJob<Element> job{request, step, region, choice.kernel, team.Size()};
  // Resolved in the job's own copy before any worker reads it; the caller's request keeps the
  // placeholder.
  if (job.scale == kUseDefaultScale) job.scale = kDefaultScale;
  // The runner is out of line, so none of its arithmetic can move out of the bracket.
  return team.Run(
      [&](int64_t worker) {
        // Rounding mode and exception masks belong to a thread, so the bracket is opened inside
        // each worker's call and not once around the team.
        const RoundToNearestBracket bracket;
        routes.runScoreRows(job, worker);
      },
      choice.statusOnCaller);
}

template <ScoreElement Element>
WindowedStatus Compute(const Routes<Element>& routes, const WindowedRequest<Element>& request, int64_t step,
                       WindowedPaths paths) {
  if (!HasKernel(request.kind, request.subKind, step)) return WindowedStatus::kNotRun;
  if (SuitsDispatchers(request, step)) {
    // A 256 by 256 model has exactly 65536 pixels and therefore takes the 64-bit dispatcher.
    const bool fits32Bits = request.model.width * request.model.height < kSum32AreaLimit;
    for (const DispatcherPair<Element>& pair : routes.dispatchers) {
      if (!Allows(paths, pair.path)) continue;
      const WindowedStatus status = fits32Bits ? pair.sum32(request) : pair.sum64(request);
      // kNotRun means that this dispatcher declined, so the next allowed one gets its turn and
      // finally the row runner. Another status is final, and the rows are not computed again.
      if (status != WindowedStatus::kNotRun) return status;
    }
  }
  return RunRowByRow(routes, request, step, paths);
}

}  // namespace

WindowedStatus ComputeWindowedCorrelationU16(const WindowedRequest<uint16_t>& request, int64_t step,
                                             WindowedPaths paths) {
  return Compute(kU16Routes, request, step, paths);
}

WindowedStatus ComputeWindowedCorrelationFloat(const WindowedRequest<float>& request, int64_t step,
                                               WindowedPaths paths) {
  return Compute(kFloatRoutes, request, step, paths);
}

}  // namespace kov::pat
