/*
 * Exercises the host's worker threads through Task, which ties a host task to a C++ scope and lets
 * tests pass closures as job bodies. Bodies write to per-index blocks or shared atomics, and the
 * caller reads those after a wait or a stop. The tests cover concurrent callers, waking, queued
 * jobs, the state a job sees, and how errors and exceptions come back.
 */
#include <cfenv>
#include <chrono>
#include <functional>
#include <thread>

#include "host_test.h"

namespace kov::test {
namespace {

using WorkerThreads = HostTest;
using Body = std::function<void(WorkerContext*, int32_t)>;

class Task {
 public:
  explicit Task(int64_t workers) : task_(HostMpTaskInit(storage_, workers)) {}
  ~Task() { HostMpTaskDestroy(task_); }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;

  operator MpTask*() const { return task_; }

  // The host takes a plain function and a void pointer, so the closure travels as the address of
  // body. That parameter lives only until this method returns, which is why the wait has to happen
  // here.
  void RunAll(Body body) {
    const auto call = [](WorkerContext* context, int32_t index, void* shared) {
      (*static_cast<Body*>(shared))(context, index);
    };
    HostMpTaskRunAll(task_, call, &body);
    HostMpTaskWait(task_);
  }

  int& Counter(int64_t index) { return *static_cast<int*>(HostMpTaskJobBlock(task_, index, sizeof(int))); }

 private:
  alignas(8) std::byte storage_[kMaxTaskSize];
  MpTask* task_;
};

TEST_F(WorkerThreads, SeveralCallersEachHaveEveryIndexRunOncePerWait) {
  // Static because std::min binds a reference to it, which the captureless lambda below could not
  // do with an automatic variable.
  static constexpr int kWorkers = 5;
  constexpr int kRounds = 3;
  std::vector<std::jthread> callers(4);
  for (auto& caller : callers) {
    caller = std::jthread([] {
      for (int repeat = 0; repeat < 300; ++repeat) {
        Task task(kWorkers);
        // Runs from 0 to 7 against 5 workers, so some requests ask for no thread and some for more
        // than the task has.
        const int wanted = repeat % 8;
        const int64_t started = HostMpTaskStartThreads(task, wanted);
        ASSERT_EQ(started, std::min(wanted, kWorkers));
        for (int round = 0; round < kRounds; ++round) {
          task.RunAll([](WorkerContext* context, int32_t index) {
            *static_cast<int*>(HostMpWorkerBlock(context)) += index + 1;
          });
        }
        for (int index = 0; index < started; ++index) ASSERT_EQ(task.Counter(index), kRounds * (index + 1));
      }
    });
  }
}

TEST_F(WorkerThreads, SleepingThreadsWakeAndWorkAtTheSameTime) {
  using namespace std::chrono_literals;
  constexpr int kWorkers = 4;
  const auto caller = std::this_thread::get_id();
  Task task(kWorkers);
  HostMpTaskStartThreads(task, kWorkers);
  for (int round = 0; round < 3; ++round) {
    std::atomic<int> arrived = 0;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    task.RunAll([&](WorkerContext*, int32_t) {
      // Holds a body until four have arrived, which needs them to run at the same time. One thread
      // working through two indices in turn would stall until the deadline and then fail, not
      // hang.
      ++arrived;
      while (arrived < kWorkers && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
      ASSERT_EQ(arrived, kWorkers);
      if (std::this_thread::get_id() != caller) std::this_thread::sleep_for(2ms);  // the caller falls asleep
    });
    std::this_thread::sleep_for(2ms);  // and now the pool
  }
}

TEST_F(WorkerThreads, QueuedJobsMayOutnumberThreadsAndTheirBlocksStayPut) {
  constexpr int kJobs = 100;
  Task task(3);
  // Stopping has to be harmless on a task that has not started, and also twice in a row as at the
  // end.
  HostMpTaskStop(task);
  HostMpTaskStartThreads(task, kJobs);
  std::vector<int*> blocks;
  for (int index = 0; index < kJobs; ++index) {
    blocks.push_back(&task.Counter(index));
    HostMpTaskQueueJob(
        task, index, [](WorkerContext*, int32_t own, void* block) { *static_cast<int*>(block) += own; }, blocks.back());
  }
  HostMpTaskStop(task);
  HostMpTaskStop(task);
  for (int index = 0; index < kJobs; ++index) {
    EXPECT_EQ(&task.Counter(index), blocks[index]);
    EXPECT_EQ(task.Counter(index), index);
  }
}

TEST_F(WorkerThreads, JobsSeeTheSameStateOnEveryThread) {
  for (const int workers : {1, 4}) {
    Task task(workers);
    HostMpTaskStartThreads(task, workers);
    HostReportError(ErrorCode::kMemory, L"The caller's.");
    std::fesetround(FE_UPWARD);
    task.RunAll([](WorkerContext*, int32_t) {
      EXPECT_EQ(std::fegetround(), FE_TONEAREST);
      EXPECT_GT(HostParallelDepth(), 0);
      EXPECT_TRUE(HostInquire(CallItem::kRunsDirectly));
      EXPECT_FALSE(ErrorIsPending());
    });
    EXPECT_EQ(std::fegetround(), FE_UPWARD);
    // The rounding mode belongs to the thread, so leaving it upward would carry over into the next
    // pass and later tests.
    std::fesetround(FE_TONEAREST);
    EXPECT_EQ(HostParallelDepth(), 0);
    EXPECT_EQ(TakeError(), ErrorCode::kMemory);
  }
}

TEST_F(WorkerThreads, ErrorsAndExceptionsReachTheCallerOnce) {
  Task task(6);
  HostMpTaskStartThreads(task, 6);
  task.RunAll([](WorkerContext*, int32_t index) {
    if (index >= 2) HostReportError(ErrorCode::kOperation, std::to_wstring(index).c_str());
  });
  // Indices 2 to 5 report an error; the caller must see that of the lowest index, whichever thread
  // came first.
  EXPECT_EQ(HostLastError().message, L"2");
  HostClearError();

  std::atomic<int> ran = 0;
  const Body throwing = [&](WorkerContext*, int32_t index) {
    ++ran;
    if (index % 2 == 1) throw std::bad_alloc();
  };
  EXPECT_THROW(task.RunAll(throwing), std::bad_alloc);
  EXPECT_EQ(ran, 6);
  task.RunAll([](WorkerContext*, int32_t) {});
  EXPECT_FALSE(ErrorIsPending());
}

}  // namespace
}  // namespace kov::test
