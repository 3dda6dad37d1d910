/*
 * Runs batches of indexed jobs on the calling thread and the pool's threads. Jobs pile up in an
 * MpTask until the owner waits, stops or destroys it; then Finish hands the task to RunShared, and
 * each joining thread takes jobs through a shared counter. Errors and exceptions are held back
 * while jobs run, and the one with the lowest job index comes out on the owner's thread. The task
 * takes no lock around its job list and blocks, so jobs and blocks must be added before the wait,
 * not during it.
 */
#include <sched.h>

#include <algorithm>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "host/api/floating_point.h"
#include "host/api/workers.h"
#include "host/runtime/overrides.h"
#include "host/runtime/thread_state.h"
#include "host/workers/pool.h"

namespace kov {

struct WorkerContext {
  void* block;
};

namespace {

// The alignment keeps two workers' blocks off the same cache line. The bytes are zeroed when a
// block is created, not between batches.
struct alignas(64) JobBlock {
  std::byte bytes[kMaxJobBlockSize] = {};
};

struct Job {
  WorkerFunction function;
  int32_t index;
  void* argument;
};

// Makes a thread, the caller's too, look the same to every job, and afterwards puts it back as it was.
class WorkerScope {
 public:
  // Sets the thread's pending error aside, so that an error found after a job must come from that
  // job.
  WorkerScope() : thread_(host::ThisThread()), ownError_(std::exchange(thread_.error, {})) {
    ++thread_.callDepth;
    ++thread_.parallelDepth;
  }
  ~WorkerScope() {
    --thread_.parallelDepth;
    --thread_.callDepth;
    thread_.error = std::move(ownError_);
  }
  WorkerScope(const WorkerScope&) = delete;
  WorkerScope& operator=(const WorkerScope&) = delete;

  ErrorReport& JobError() const { return thread_.error; }

 private:
  // The order matters: ownError_ is initialised through thread_.
  host::ThreadState& thread_;
  ErrorReport ownError_;
  DefaultFloatingPointModes modes_;
};

// Keeps what the job with the lowest index offered, so that the outcome does not depend on timing.
template <typename Value>
class FirstByIndex {
 public:
  void Offer(int32_t index, Value value) {
    const std::lock_guard lock(mutex_);
    // If jobs 5, 2 and 7 offer in that order, 2 replaces 5 and 7 is dropped.
    if (value_.has_value() && index_ <= index) return;
    index_ = index;
    value_ = std::move(value);
  }

  // Only while no job runs.
  std::optional<Value> Take() { return std::exchange(value_, std::nullopt); }

 private:
  std::mutex mutex_;
  int32_t index_ = 0;
  std::optional<Value> value_;
};

int64_t UsableProcessors() {
  cpu_set_t processors;
  // Counts the processors that this thread may run on, which can be fewer than the machine has.
  return sched_getaffinity(0, sizeof processors, &processors) == 0 ? CPU_COUNT(&processors) : 1;
}

}  // namespace

// Jobs are collected, and run as one batch when the owner waits.
struct MpTask final : host::SharedWork {
  explicit MpTask(int64_t workers) : workers_(workers) {}

  int64_t Start(int64_t count) {
    const int64_t wanted = std::clamp<int64_t>(count, 0, workers_);
    started_ = 0;
    try {
      if (std::ssize(blocks_) < wanted) blocks_.resize(wanted);
      jobs_.reserve(wanted);
      // Set only after both allocations succeeded, so a failed start leaves zero. With 8 workers,
      // a count of 12 starts 8.
      started_ = wanted;
    } catch (const std::bad_alloc&) {
      return 0;
    }
    return started_;
  }

  int64_t Started() const { return started_; }

  void* Block(int32_t index) {
    try {
      // Index 3 on an empty task creates four blocks. Pointers handed out earlier stay valid. A
      // negative index creates nothing and gets null below.
      if (std::ssize(blocks_) <= index) blocks_.resize(int64_t{index} + 1);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    return ExistingBlock(index);
  }

  void Queue(const Job& job) {
    try {
      jobs_.push_back(job);
    } catch (const std::bad_alloc&) {
      // Without memory to queue it, the job runs at once on this thread. Its error or exception
      // still waits for Finish.
      Run(job, WorkerScope());
    }
  }

  // Returns the exception that a job threw, if any.
  std::exception_ptr Finish() {
    if (!jobs_.empty()) {
      nextJob_ = 0;
      // The caller drains too, hence both subtractions: 8 workers, 4 started and 10 jobs ask for 3
      // helpers among the first 7 pool threads. If none was started, the count is -1 and the
      // caller does all the jobs alone.
      host::RunShared(*this, std::min(started_, std::ssize(jobs_)) - 1, workers_ - 1);
      jobs_.clear();
    }
    // The scopes have ended by now, so the report reaches the owner's own error state. It is made
    // even if an exception is returned as well.
    if (const auto error = error_.Take()) HostReportError(error->code, error->title.c_str(), error->message.c_str());
    return exception_.Take().value_or(nullptr);
  }

  void Drain() noexcept override {
    const WorkerScope scope;
    // The increment gives each job to one thread only. Every thread overshoots the end once, so
    // Finish resets the counter for the next batch.
    for (size_t next = nextJob_++; next < jobs_.size(); next = nextJob_++) Run(jobs_[next], scope);
  }

 private:
  void* ExistingBlock(int32_t index) { return index >= 0 && index < std::ssize(blocks_) ? &blocks_[index] : nullptr; }

  void Run(const Job& job, const WorkerScope& scope) {
    WorkerContext context{ExistingBlock(job.index)};
    try {
      job.function(&context, job.index, job.argument);
    } catch (...) {
      // Drain is noexcept, so an exception that got past this point would end the process.
      exception_.Offer(job.index, std::current_exception());
    }
    if (scope.JobError().code != ErrorCode::kNone) error_.Offer(job.index, std::exchange(scope.JobError(), {}));
  }

  int64_t workers_;
  int64_t started_ = 0;
  std::deque<JobBlock> blocks_;  // a deque grows without moving its elements
  std::vector<Job> jobs_;
  std::atomic<size_t> nextJob_ = 0;
  FirstByIndex<ErrorReport> error_;
  FirstByIndex<std::exception_ptr> exception_;
};

// The task is built in the caller's raw storage. The 64-byte alignment of the blocks does not
// count here, since the deque keeps them on the heap.
static_assert(sizeof(MpTask) <= kMaxTaskSize && alignof(MpTask) <= 8);

int64_t HostMpProcessorCount() {
  // Determined once; a later change of the affinity mask goes unnoticed.
  static const int64_t kUsable = UsableProcessors();
  const int64_t chosen = host::OverrideValue(Override::kWorkerCount);
  return std::clamp<int64_t>(chosen == K_DEFAULT ? kUsable : chosen, 1, K_MAX_WORKERS);
}

int64_t HostParallelDepth() { return host::ThisThread().parallelDepth; }

size_t HostMpTaskSize() { return sizeof(MpTask); }

MpTask* HostMpTaskInit(void* storage, int64_t workers) {
  if (storage == nullptr || workers < 1) return nullptr;
  try {
    return new (storage) MpTask(std::min<int64_t>(workers, K_MAX_WORKERS));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

int64_t HostMpTaskStartThreads(MpTask* task, int64_t count) { return task->Start(count); }

void* HostMpTaskJobBlock(MpTask* task, int64_t index, size_t size) {
  // Every block has the full size, so a smaller request needs no record. Larger sizes and indexes
  // beyond 32 bits get null.
  return size <= kMaxJobBlockSize && std::in_range<int32_t>(index) ? task->Block(static_cast<int32_t>(index)) : nullptr;
}

void HostMpTaskQueueJob(MpTask* task, int64_t index, WorkerFunction function, void* block) {
  task->Queue({function, static_cast<int32_t>(index), block});
}

void HostMpTaskRunAll(MpTask* task, WorkerFunction function, void* shared) {
  // Only queues; the jobs share one argument and tell their parts apart by index.
  for (int32_t index = 0; index < task->Started(); ++index) task->Queue({function, index, shared});
}

void* HostMpWorkerBlock(WorkerContext* context) { return context->block; }

void HostMpTaskWait(MpTask* task) {
  if (const std::exception_ptr thrown = task->Finish()) std::rethrow_exception(thrown);
}

void HostMpTaskStop(MpTask* task) {
  // Jobs still queued are run, not discarded, and an exception from them is dropped.
  if (task != nullptr) task->Finish();
}

void HostMpTaskDestroy(MpTask* task) {
  if (task == nullptr) return;
  HostMpTaskStop(task);
  // Ends the object but leaves the storage to the caller.
  std::destroy_at(task);
}

}  // namespace kov
