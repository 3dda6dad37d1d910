// What the host adds to a search: look-ups, allocations, tasks and warps. Compare with Copy in the same run.
#include <benchmark/benchmark.h>

#include "support/host_image.h"
#include "support/host_scopes.h"

namespace kov::test {
namespace {

constexpr int64_t kSide = 256;

void Copy(benchmark::State& state) {
  const HostImage source(kSide, kSide);
  const HostImage destination(kSide, kSide);
  while (state.KeepRunning()) HostBufCopy(source, destination);
}
BENCHMARK(Copy);

// The source has twice the side because a turned square of 256 pixels spans up to 363, which still
// fits into 512.
void Rotate(benchmark::State& state, Interpolation interpolation, int64_t features) {
  const FeatureMaskScope mask(features);
  const HostImage source(2 * kSide, 2 * kSide);
  const HostImage destination(kSide, kSide);
  HostBufClear(source, 1);
  while (state.KeepRunning()) HostImRotate(source, destination, 33, {interpolation});
}
BENCHMARK_CAPTURE(Rotate, nearest, Interpolation::kNearest, kAllFeatures);
BENCHMARK_CAPTURE(Rotate, bilinear, Interpolation::kBilinear, kAllFeatures);
// The same warp with no feature enabled, to be read against the bilinear row.
BENCHMARK_CAPTURE(Rotate, bilinear_plain, Interpolation::kBilinear, 0);
BENCHMARK_CAPTURE(Rotate, bicubic, Interpolation::kBicubic, kAllFeatures);

void LookUp(benchmark::State& state) {
  const HostImage image(1, 1);
  while (state.KeepRunning()) benchmark::DoNotOptimize(ImageWidth(image));
}
BENCHMARK(LookUp);

void NestedCall(benchmark::State& state) {
  // Held through the whole loop, so that each inner scope opens inside another and the cost of a
  // first one is not counted.
  const DirectCallScope outer;
  while (state.KeepRunning()) {
    benchmark::DoNotOptimize(HostInquire(CallItem::kRunsDirectly));
    const DirectCallScope inner;
  }
}
BENCHMARK(NestedCall);

void AllocateBlock(benchmark::State& state) {
  while (state.KeepRunning()) benchmark::DoNotOptimize(MakeHostBlock(kSide * kSide));
}
BENCHMARK(AllocateBlock);

void AllocateChild(benchmark::State& state) {
  const HostImage image(kSide, kSide);
  while (state.KeepRunning()) image.Child({1, 1, 1, 1});
}
BENCHMARK(AllocateChild);

void EmptyTask(benchmark::State& state) {
  // Every round builds its task in this same storage, so HostMpTaskDestroy must end one task
  // before the next is initialised.
  alignas(8) std::byte storage[kMaxTaskSize];
  while (state.KeepRunning()) {
    MpTask* task = HostMpTaskInit(storage, state.range());
    HostMpTaskStartThreads(task, state.range());
    HostMpTaskRunAll(
        task, [](WorkerContext*, int32_t, void*) {}, nullptr);
    // Destroying comes after the wait, as workers may still be using the task until then.
    HostMpTaskWait(task);
    HostMpTaskDestroy(task);
  }
}
// Wall time, since the processor time of the calling thread would leave out what the other threads
// do.
BENCHMARK(EmptyTask)->Arg(1)->Arg(2)->Arg(8)->UseRealTime();

}  // namespace
}  // namespace kov::test

BENCHMARK_MAIN();
