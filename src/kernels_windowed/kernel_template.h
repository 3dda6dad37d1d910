// The one algorithm behind all whole-map kernels. Only the kernel file of an instruction set includes this. Whatever
// it calls has internal linkage, is always inlined or is out of line, so code built for that set stays in that file.
#pragma once

#include <cstdint>

#include "kernels/floating_point_bracket.h"
#include "kernels_windowed/job.h"
#include "kernels_windowed/region.h"
#include "kernels_windowed/score_finisher.h"
#include "kernels_windowed/sums_engine.h"

namespace kov::pat {
namespace {

// The body of a WindowedKernel.
template <typename Family, Formula kFormula, ScoreElement Element>
void RunKernel(const WindowedCorrelationJob<Element>& job, int64_t worker) {
  using Sum = typename Family::Sum;
  const ScoredRegion region = ScoredRegionOf(job.result.width, job.result.height, job.image, job.model);
  const Share share = KernelShare(region.rows, job.workerCount, worker);
  if (share.count == 0) return;

  const ImageView covered =
      job.image.Window(0, share.first, region.columns + job.model.width - 1, share.count + job.model.height - 1);
  Sum* lines = static_cast<Sum*>(job.lineBuffer) + worker * kLinesPerWorker * job.lineLength;

  // No arithmetic can move ahead of the bracket, because every operand is loaded from the job after it has opened.
  const RoundToNearestBracket bracket;
  const ScoreFinisher<Family, Element, kFormula> finisher(job, share.first);
  SumsEngine<typename Family::Isa, Sum>(covered, job.model, lines, job.lineLength).ScoreAllRows(finisher);
}

}  // namespace
}  // namespace kov::pat
