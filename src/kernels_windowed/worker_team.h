#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "kernels/task_context.h"
#include "kernels_windowed/request.h"

namespace kov::pat {

// The workers of one windowed correlation: the host's, if it starts any, else the calling thread alone.
class WorkerTeam {
 public:
  // Asks for no thread when `wanted` is below 1.
  explicit WorkerTeam(int64_t wanted) {
    if (wanted >= 1) started_ = task_.emplace().TryStartThreads(wanted);
  }

  int64_t Size() const { return std::max<int64_t>(started_, 1); }

  // Calls work(worker) for each worker from 0 to Size() - 1 and waits for all. Use it once.
  template <typename Work>
  WindowedStatus Run(const Work& work, WindowedStatus statusOnCaller) {
    if (started_ == 0) {
      work(0);
      return statusOnCaller;
    }
    task_->RunAll(work);
    task_->StopIfStarted();
    return WindowedStatus::kOnWorkers;
  }

 private:
  std::optional<TaskContext> task_;
  int64_t started_ = 0;
};

}  // namespace kov::pat
