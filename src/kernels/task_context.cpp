/*
 * Runs worker threads through a host task that is created only when threads are first started, in
 * storage inside the object. Later starts reuse it, and the destructor stops it before destroying
 * it.
 */
#include "kernels/task_context.h"

namespace kov::pat {

TaskContext::TaskContext() : workerCount_(HostMpProcessorCount()) {}

TaskContext::~TaskContext() {
  if (task_ == nullptr) return;
  HostMpTaskStop(task_);
  HostMpTaskDestroy(task_);
}

int64_t TaskContext::StartThreads(int64_t count) {
  startedCount_ = task_ != nullptr || CreateTask() ? HostMpTaskStartThreads(task_, count) : 0;
  return startedCount_;
}

int64_t TaskContext::TryStartThreads(int64_t count) {
  return workerCount_ < 2 || count < 1 || HostParallelDepth() > 0 ? 0 : StartThreads(count);
}

void TaskContext::Wait() {
  if (task_ != nullptr) HostMpTaskWait(task_);
}

void TaskContext::StopThreads() {
  if (task_ != nullptr) HostMpTaskStop(task_);
}

void TaskContext::StopIfStarted() {
  if (startedCount_ > 0) StopThreads();
  startedCount_ = 0;
}

bool TaskContext::CreateTask() {
  task_ = HostMpTaskInit(taskStorage_.Init(HostMpTaskSize()), workerCount_);
  // Releasing the storage while task_ stays null lets the next StartThreads try again from the
  // beginning.
  if (task_ == nullptr) taskStorage_.Release();
  return task_ != nullptr;
}

}  // namespace kov::pat
