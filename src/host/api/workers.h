// Tasks that share work among the threads of one persistent pool.
//
// A task belongs to the thread that made it, and any number of threads may have tasks at once. That thread runs jobs
// too while it waits, so jobs may run one after another and must never wait for each other.
#pragma once

#include <atomic>
#include <cstddef>

#include "host/api/basics.h"

namespace kov {

struct MpTask;
struct WorkerContext;

// Runs with round-to-nearest and floating-point exceptions masked. It may call any host service or export.
using WorkerFunction = void (*)(WorkerContext* context, int32_t index, void* block);

// The number of workers, the caller included. Below 2 nothing should be split.
KOV_API int64_t HostMpProcessorCount();

// Above 0 inside a worker function, on whichever thread it runs.
KOV_API int64_t HostParallelDepth();

inline constexpr size_t kMaxTaskSize = 768;
inline constexpr size_t kMaxJobBlockSize = 256;

// At most kMaxTaskSize.
KOV_API size_t HostMpTaskSize();

// Builds a task in 8-aligned storage and returns that address; null for null storage or fewer than 1 worker.
KOV_API MpTask* HostMpTaskInit(void* storage, int64_t workers);

// Returns min(count, workers) whatever the load, so that results that depend on the split repeat; 0 if count < 1 or
// memory ran out.
KOV_API int64_t HostMpTaskStartThreads(MpTask* task, int64_t count);

// The block of an index: zeroed at first, 64-byte aligned, and kept in place with its contents until the task is
// destroyed. Never null for an index below the number started and a size up to kMaxJobBlockSize.
KOV_API void* HostMpTaskJobBlock(MpTask* task, int64_t index, size_t size);

// Has function(context, index, block) run, at the latest during the next wait.
KOV_API void HostMpTaskQueueJob(MpTask* task, int64_t index, WorkerFunction function, void* block);

// The same for every index from 0 to the number started - 1.
KOV_API void HostMpTaskRunAll(MpTask* task, WorkerFunction function, void* shared);

// Inside a worker function: the job block of its index.
KOV_API void* HostMpWorkerBlock(WorkerContext* context);

// Returns when all jobs have run; the task can then be used again. Of the jobs that reported an error, the one with
// the lowest index passes its report to this thread. Likewise an exception is thrown again here.
KOV_API void HostMpTaskWait(MpTask* task);

// Waits too, but throws nothing. May be called twice, or with nothing started.
KOV_API void HostMpTaskStop(MpTask* task);

// Stops the task. The storage stays the caller's.
KOV_API void HostMpTaskDestroy(MpTask* task);

// The work above which splitting pays, to be read at every use; tests may set them. Work is map area x model area,
// except for HostMpPeakScanThreshold1: model area / step^2.
KOV_API extern std::atomic<int64_t> HostMpScoreMapThresholdSse2;
KOV_API extern std::atomic<int64_t> HostMpPeakScanThreshold1;
KOV_API extern std::atomic<int64_t> HostMpPeakScanThreshold2;
KOV_API extern std::atomic<double> HostMpScoreMapThresholdAvx2Narrow;
KOV_API extern std::atomic<double> HostMpScoreMapThresholdAvx2Wide;
KOV_API extern std::atomic<double> HostMpPositionSumsThresholdC;
KOV_API extern std::atomic<double> HostMpPositionSumsThresholdSse2;
KOV_API extern std::atomic<double> HostMpPositionSumsThresholdAvx2;
KOV_API extern std::atomic<double> HostMpPositionSumsThresholdAvx2Step2;
KOV_API extern std::atomic<double> HostMpPositionDiffThresholdC;
KOV_API extern std::atomic<double> HostMpPositionDiffThresholdSse2;
KOV_API extern std::atomic<double> HostMpPositionDiffThresholdAvx2;
KOV_API extern std::atomic<double> HostMpPositionDiffThresholdAvx2Step2;
KOV_API extern std::atomic<double> HostMpWindowedThresholdAvx2;
KOV_API extern std::atomic<double> HostMpWindowedThresholdSse41;

}  // namespace kov
