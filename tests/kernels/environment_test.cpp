// What the kernels stand on: processor paths, tasks and working storage.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "kernels/aligned_local_array.h"
#include "kernels/fixtures.h"
#include "kernels/floating_point_bracket.h"
#include "kernels/processor_info.h"
#include "kernels/task_context.h"
#include "kernels/work_image.h"
#include "support/host_scopes.h"

namespace kov::pat {
namespace {

using namespace test;

TEST(ProcessorInfo, KnowsTwoVendorsInAnyCase) {
  EXPECT_EQ(VendorFromName(L"genuineintel"), ProcessorVendor::kIntel);
  EXPECT_EQ(VendorFromName(L"AuthenticAMD"), ProcessorVendor::kAmd);
  EXPECT_EQ(VendorFromName(L"Genuine"), ProcessorVendor::kOther);
  EXPECT_EQ(GetProcessorVendor() == ProcessorVendor::kAmd, __builtin_cpu_is("amd") != 0);
  EXPECT_EQ(GetProcessorFamily(), HostCacheInquire(ProcessorItem::kFamily));
  EXPECT_EQ(GetProcessorModel(), HostCacheInquire(ProcessorItem::kModel));
}

TEST(ProcessorInfo, PathFlagsFollowTheHostsCurrentFeatureWord) {
  // The pairs expect 128 for feature 0x1000, 64 for 0x10 and 192 for both, which a processor
  // without the AVX2 path could not report.
  if (!Runs(kAvx2Path)) GTEST_SKIP();
  for (const auto& [features, flags] : {std::pair{0x1010, 192}, {0x1000, 128}, {0x10, 64}, {0, 0}}) {
    const FeatureMaskScope mask(features);
    EXPECT_EQ(static_cast<int64_t>(GetSimdFlags()), flags);
  }
}

TEST(FloatStatus, IsReadAndClearedWithoutTouchingTheControlBits) {
  constexpr uint32_t kFlags = 0x24;
  // RunWithFloatControl returns the register as the work left it, so equality with the default
  // shows both that the flags are gone and that no control bit moved.
  EXPECT_EQ(RunWithFloatControl(kDefaultFloatControl | kFlags, [&] { EXPECT_EQ(ClearFloatStatus(), kFlags); }),
            kDefaultFloatControl);
}

TEST(TaskContextThreads, RunOncePerStartedThreadAndNeverNest) {
  const WorkerCountScope workers(3);
  TaskContext task;
  ASSERT_EQ(task.TryStartThreads(100), 3);
  std::array<int64_t, 3> nested{-1, -1, -1};
  // Starting from -1, a worker that runs once and gets no nested thread ends at 0. One that did
  // not run stays at -1, and a second run or a nested start ends above 0.
  task.RunAll([&](int64_t worker) { nested[worker] += 1 + TaskContext().TryStartThreads(2); });
  EXPECT_EQ(nested, (std::array<int64_t, 3>{}));

  task.StopIfStarted();
  EXPECT_EQ(task.StartedCount(), 0);
  EXPECT_EQ(task.TryStartThreads(0), 0);
  EXPECT_EQ(task.StartThreads(2), 2);
}

TEST(TaskContextThreads, QueuedJobsFinishAtTheWaitOrAtTheEndOfTheScope) {
  const WorkerCountScope workers(2);
  std::array<int64_t*, 2> blocks{};
  // Like blocks and late, the job is declared before the inner scope, because the last one queued
  // may run as late as the destructor of task.
  const auto job = [&](int64_t index) { *blocks[index] += 10; };
  int64_t late = 0;
  {
    TaskContext task;
    ASSERT_EQ(task.TryStartThreads(2), 2);
    for (const int64_t index : {0, 1}) {
      blocks[index] = &(task.JobBlock<int64_t>(index) = index);
      task.QueueJob(index, job);
    }
    task.Wait();
    EXPECT_EQ(task.JobBlock<int64_t>(0), 10);
    EXPECT_EQ(task.JobBlock<int64_t>(1), 11);

    // No Wait follows, so late can be relied on to hold 10 only if leaving the scope finishes the
    // job.
    blocks[0] = &late;
    task.QueueJob(0, job);
  }
  EXPECT_EQ(late, 10);
}

TEST(TaskContext, StartsNothingWithOneWorker) {
  const WorkerCountScope workers(1);
  EXPECT_EQ(TaskContext().TryStartThreads(8), 0);
}

TEST(TaskShares, CoverEveryItemOnceInTheirOwnPattern) {
  struct Case {
    Share (*split)(int64_t, int64_t, int64_t);
    int64_t total, workers;
    std::array<Share, 3> expected;
  };
  // With 7 items for 3 workers, the first pattern gives 7 / 3 = 2 to each and the remainder to the
  // last, the second spreads the remainder over the first workers, and the third hands out blocks
  // of 3 until nothing is left. With 2 items for 3 workers, that leaves the last an empty share.
  const Case cases[] = {
      {ShareWithLongLast, 3, 2, {{{0, 1}, {1, 2}}}},
      {ShareWithLongLast, 7, 3, {{{0, 2}, {2, 2}, {4, 3}}}},
      {ShareEvenly, 7, 3, {{{0, 3}, {3, 2}, {5, 2}}}},
      {ShareInRoundedUpBlocks, 3, 2, {{{0, 2}, {2, 1}}}},
      {ShareInRoundedUpBlocks, 3, 3, {{{0, 1}, {1, 1}, {2, 1}}}},
      {ShareInRoundedUpBlocks, 2, 3, {{{0, 1}, {1, 1}, {2, 0}}}},
      {ShareInRoundedUpBlocks, 7, 3, {{{0, 3}, {3, 3}, {6, 1}}}},
  };
  for (const Case& c : cases) {
    for (int64_t worker = 0; worker < c.workers; ++worker) {
      const Share share = c.split(c.total, c.workers, worker);
      EXPECT_EQ(share.first, c.expected[worker].first) << c.total << " of " << c.workers << ", worker " << worker;
      EXPECT_EQ(share.count, c.expected[worker].count) << c.total << " of " << c.workers << ", worker " << worker;
    }
  }
}

TEST(AlignedLocalArray, IsAlignedInsideTheObjectUpToItsInlineCountAndOnTheHeapBeyond) {
  for (const size_t count : {0, 64, 65, 1000}) {
    const AlignedLocalArray<uint64_t, 64> array(count);
    const auto address = reinterpret_cast<uintptr_t>(array.Data());
    EXPECT_EQ(address % 32, 0);
    // The subtraction is unsigned, so an address below the object wraps to a huge value and one
    // comparison tests both ends.
    EXPECT_EQ(address - reinterpret_cast<uintptr_t>(&array) < sizeof(array), count <= 64);
    std::fill_n(array.Data(), count, 1);
  }
}

TEST(AlignedLocalArrayDeathTest, ACountWhoseBytesOverflowTakesTheFatalExit) {
  using Array = AlignedLocalArray<uint64_t, 64>;
  // 2^61 + 1 elements of 8 bytes make 2^64 + 8 bytes, which would wrap to a request for only 8.
  EXPECT_EXIT(Array{(size_t{1} << 61) + 1}, testing::ExitedWithCode(1), "Not enough heap memory");
}

TEST(WorkImage, KeepsStorageThatIsLargeEnoughAndAlwaysEndsInZeros) {
  const LeakCheck leaks;
  WorkImage image;
  Status status = Status::kOk;
  AllocWorkImage(image, 100, 10, 8, status);
  image.FillBytes(0xFF);
  const void* storage = image.As<uint8_t>().data;

  // Smaller than the first image, so the storage filled with 0xFF is kept. Row 3 lies just after
  // the last row, and the zeros expected there have to be written by this second call.
  AllocWorkImage(image, 5, 3, 16, status);
  const ScoreMap map = image.As<uint16_t>();
  EXPECT_EQ(map.data, storage);
  EXPECT_EQ(map.pitch, 8);
  EXPECT_EQ(std::count(map.Row(3), map.Row(3) + kBufferPadding / 2, 0), kBufferPadding / 2);

  AllocWorkImage(image, 101, 10, 64, status);
  image.FillBytes(0xFF);
  EXPECT_EQ(image.As<uint64_t>().At(100, 9), UINT64_MAX);
  EXPECT_EQ(status, Status::kOk);
}

TEST(WorkImage, IsEmptyAfterAFailure) {
  // Two of the sizes slip past simple checks: -2 * -2 is positive, and 2^31 * 2^31 pixels of 4
  // bytes make 2^64, which wraps to 0. In the first case the size is fine, but the earlier error
  // must be kept.
  const struct {
    int64_t width, height;
    Status before, after;
  } cases[] = {{2, 2, Status::kEmptySize, Status::kEmptySize},
               {-2, -2, Status::kOk, Status::kNoMemory},
               {INT64_MAX, 1, Status::kOk, Status::kNoMemory},
               {int64_t{1} << 31, int64_t{1} << 31, Status::kOk, Status::kNoMemory}};
  for (const auto& c : cases) {
    WorkImage image;
    Status status = Status::kOk;
    // Succeeds first, so that the failing call has storage to give up.
    AllocWorkImage(image, 4, 4, 32, status);
    status = c.before;
    AllocWorkImage(image, c.width, c.height, 32, status);
    EXPECT_EQ(status, c.after);
    EXPECT_FALSE(image.IsAllocated());
  }
}

}  // namespace
}  // namespace kov::pat
