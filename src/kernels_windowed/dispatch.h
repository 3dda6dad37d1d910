// The one procedure behind all dispatchers.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "host/host_api.h"
#include "kernels/aligned_local_array.h"
#include "kernels_windowed/job.h"
#include "kernels_windowed/region.h"
#include "kernels_windowed/worker_team.h"

namespace kov::pat {

// The five kernels of one instruction set, sum type and map element, and how to run them.
template <typename Sum, ScoreElement Element>
struct KernelTable {
  WindowedKernel<Element>* coefficient;
  WindowedKernel<Element>* squared;
  WindowedKernel<Element>* positiveCoefficient;
  WindowedKernel<Element>* positiveSquared;
  WindowedKernel<Element>* covariance;
  WindowedStatus statusOnCaller;
  double (*readThreshold)();  // the work from which rows are split; null: always split

  // Null when there is none.
  WindowedKernel<Element>* KernelFor(ScoreKind kind, ScoreSubKind subKind) const {
    if (kind == ScoreKind::kCovariance) return covariance;
    if (kind != ScoreKind::kNormalized) return nullptr;
    switch (subKind) {
      case ScoreSubKind::kCoefficient:
        return coefficient;
      case ScoreSubKind::kSquared:
        return squared;
      case ScoreSubKind::kPositiveCoefficient:
        return positiveCoefficient;
      case ScoreSubKind::kPositiveSquared:
        return positiveSquared;
    }
    return nullptr;
  }

  // Goes by the whole result, even where that is larger than the image allows.
  int64_t ThreadsWantedFor(const WindowedRequest<Element>& request) const {
    constexpr int64_t kMinRowsPerThread = 3;
    const double work = WorkOf({request.result.width, request.result.height}, request.model);
    return readThreshold == nullptr || work >= readThreshold() ? request.result.height / kMinRowsPerThread : 0;
  }
};

template <typename Sum, ScoreElement Element>
WindowedStatus Dispatch(const KernelTable<Sum, Element>& table, const WindowedRequest<Element>& request) {
  constexpr size_t kInlineLineElements = 256;
  constexpr size_t kLineAlignment = 32;
  WindowedKernel<Element>* const kernel = table.KernelFor(request.kind, request.subKind);
  if (kernel == nullptr) return WindowedStatus::kNotRun;

  WorkerTeam team(table.ThreadsWantedFor(request));
  const int64_t lineLength = RoundUp(std::max<int64_t>(request.image.width, 0) + 1, kLineAlignment / sizeof(Sum));
  AlignedLocalArray<Sum, kInlineLineElements, kLineAlignment> lines(team.Size() * kLinesPerWorker * lineLength);
  WindowedCorrelationJob<Element> job{request, lines.Data(), lineLength, team.Size()};
  if (job.scale == kUseDefaultScale || std::isnan(job.scale)) job.scale = kDefaultScale;
  return team.Run([&](int64_t worker) { kernel(job, worker); }, table.statusOnCaller);
}

}  // namespace kov::pat
