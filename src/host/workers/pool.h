// The persistent threads that help callers with their batches of jobs.
#pragma once

#include <cstdint>

namespace kov::host {

// Work that several threads can join.
class SharedWork {
 public:
  // Takes jobs until none is left. Called at the same time on every thread that joins.
  virtual void Drain() noexcept = 0;

 protected:
  ~SharedWork() = default;
};

// Drains the work on this thread and on up to `helpers` of the first `poolSize` pool threads, and returns when all have
// finished. Threads that are busy, slow to wake or impossible to start are done without.
void RunShared(SharedWork& work, int64_t helpers, int64_t poolSize);

}  // namespace kov::host
