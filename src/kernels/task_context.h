#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "host/host_api.h"
#include "kernels/aligned_local_array.h"

namespace kov::pat {

// Splits one computation over the host's worker threads. It lives on the stack of the thread that waits for them:
//
//   TaskContext task;
//   const int64_t workers = task.TryStartThreads(rows);
//   if (workers >= 2) {
//     task.RunAll([&](int64_t worker) { Scan(ShareWithLongLast(rows, workers, worker)); });
//   } else {
//     Scan({0, rows});
//   }
class TaskContext {
 public:
  TaskContext();
  ~TaskContext();  // waits for jobs that are still queued
  TaskContext(const TaskContext&) = delete;
  TaskContext& operator=(const TaskContext&) = delete;

  int64_t WorkerCount() const { return workerCount_; }
  int64_t StartedCount() const { return startedCount_; }

  // Starts up to count threads and returns how many; 0 when the host cannot make a task.
  int64_t StartThreads(int64_t count);

  // The same, but starts none with fewer than two workers, for a count below 1, or inside parallel work.
  int64_t TryStartThreads(int64_t count);

  // Calls work(index) once on every started thread, with the indexes 0 to StartedCount() - 1, and waits for all.
  template <typename Work>
  void RunAll(const Work& work) {
    HostMpTaskRunAll(task_, &Call<Work>, const_cast<Work*>(&work));
    Wait();
  }

  // Has a started thread call work(index). The work must live until Wait() has returned.
  template <typename Work>
  void QueueJob(int64_t index, const Work& work) {
    HostMpTaskQueueJob(task_, index, &Call<Work>, const_cast<Work*>(&work));
  }
  template <typename Work>
  void QueueJob(int64_t index, const Work&& work) = delete;

  // Returns when every queued job has finished.
  void Wait();

  // Storage of the host's that is private to one worker or job and lives as long as this context. Threads must have
  // been started. Only the thread that owns the context may ask for it.
  template <typename Block>
  Block& JobBlock(int64_t index) {
    static_assert(std::is_trivially_copyable_v<Block> && sizeof(Block) <= kMaxJobBlockSize);
    return *static_cast<Block*>(HostMpTaskJobBlock(task_, index, sizeof(Block)));
  }

  // Give the threads back ahead of the destructor. Only the second resets StartedCount().
  void StopThreads();
  void StopIfStarted();

 private:
  static constexpr size_t kTaskAlignment = 8;

  template <typename Work>
  static void Call(WorkerContext* /*context*/, int32_t index, void* work) {
    (*static_cast<const Work*>(work))(int64_t{index});
  }

  bool CreateTask();

  int64_t workerCount_;
  int64_t startedCount_ = 0;
  MpTask* task_ = nullptr;  // in taskStorage_
  AlignedLocalArray<std::byte, kMaxTaskSize, kTaskAlignment> taskStorage_;
};

// Consecutive rows, or other items, that one worker takes.
struct Share {
  int64_t first = 0;
  int64_t count = 0;
};

// Every worker takes total / workers items, and the last one the rest too.
constexpr Share ShareWithLongLast(int64_t total, int64_t workers, int64_t worker) {
  const int64_t each = total / workers;
  const int64_t first = worker * each;
  return {first, worker == workers - 1 ? total - first : each};
}

// Every worker takes total / workers items rounded up, as far as there are any, and the last one the rest.
constexpr Share ShareInRoundedUpBlocks(int64_t total, int64_t workers, int64_t worker) {
  const int64_t each = (total + workers - 1) / workers;
  const int64_t first = std::min(worker * each, total);
  return {first, worker == workers - 1 ? total - first : std::min(each, total - first)};
}

// Every worker takes total / workers items, and the first total % workers take one more.
constexpr Share ShareEvenly(int64_t total, int64_t workers, int64_t worker) {
  const int64_t each = total / workers;
  const int64_t longer = total % workers;
  return worker < longer ? Share{worker * (each + 1), each + 1} : Share{worker * each + longer, each};
}

}  // namespace kov::pat
