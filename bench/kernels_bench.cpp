// The kernels that decide the speed of a search, on one core. Compare the rows of one run with each other.
#include <benchmark/benchmark.h>

#include <cstring>

#include "kernels/decimation.h"
#include "kernels/fixtures.h"
#include "kernels/masked_score_map.h"
#include "kernels/position_sums.h"
#include "kernels/score_map.h"

namespace kov::pat {
namespace {

using namespace test;

// With a 16-pixel model in a 512-pixel level, the map has 512 - 16 + 1 = 497 positions along each
// side.
constexpr int64_t kLevelSize = 512;
constexpr int64_t kTopModelSize = 16;
constexpr int64_t kModelSize = 128;
constexpr int64_t kTargetSize = 2048;

// The mask of a square turned by 45 degrees.
PixelSource Diamond(int64_t size) {
  // Coordinates are doubled so that the centre of an even-sized square, which lies between pixels,
  // stays a whole number. For size 16, row 0 gives |1 - 16| = 15 and leaves room for |2x - 15| <=
  // 1, so x is 7 or 8; row 7 gives 1 and takes all 16 pixels.
  return
      [=](int64_t x, int64_t y) { return std::abs(2 * x + 1 - size) + std::abs(2 * y + 1 - size) <= size ? 255 : 0; };
}

WorkImage Allocated(int64_t size, int64_t bitsPerElement) {
  WorkImage image;
  Status status = Status::kOk;
  AllocWorkImage(image, size, size, bitsPerElement, status);
  // Writing the bytes here keeps the cost of first touching fresh memory out of the timed loops.
  image.FillBytes(1);
  return image;
}

bool Skipped(benchmark::State& state, ProcessingPathFlags path) {
  // SkipWithError only marks the run and does not leave the caller, which must return on true
  // before it reaches a kernel.
  if (!Runs(path)) state.SkipWithError("not on this processor");
  return !Runs(path);
}

void WholeMap(benchmark::State& state, ProcessingPathFlags path, Evaluation evaluation, bool masked) {
  if (Skipped(state, path)) return;
  const GuardedImage image(kLevelSize, kLevelSize, Waves(1), kImageReadSlack);
  const TestModel model(kTopModelSize, kTopModelSize, Waves(1), masked ? Diamond(kTopModelSize) : nullptr);
  const WorkImage map = Allocated(kLevelSize - kTopModelSize + 1, 16);
  // The map and the sums are made once, before the loop, and every iteration writes over them.
  WindowSums sums{Allocated(map.Width(), 64), Allocated(map.Width(), 64)};
  const ScoreMapJob job{image.View(), model.View(), map.As<uint16_t>(), &sums};
  Status status = Status::kOk;
  for ([[maybe_unused]] auto run : state) {
    if (masked) {
      ComputeMaskedScoreMap(job, path, evaluation);
    } else {
      ComputeScoreMap(job, path, evaluation, status);
    }
  }
}

void OnePosition(benchmark::State& state, ProcessingPathFlags path, int64_t step, bool masked) {
  if (Skipped(state, path)) return;
  // Image and model are the same size, so the model fits at exactly one position.
  const GuardedImage image(kModelSize, kModelSize, Waves(1));
  const TestModel model(kModelSize, kModelSize, Waves(2), masked ? Diamond(kModelSize) : nullptr);
  // The kernel is chosen before the loop, so the row times the call through the pointer and not
  // the selection.
  const PositionSumsFn kernel = SelectModelSumKernel(WindowSumsSource::kKernel, model.View(), step, path);
  PositionSums position{image.View().data, image.View().pitch, &model.View()};
  for ([[maybe_unused]] auto run : state) kernel(position);
}

void CopyTarget(benchmark::State& state) {
  const WorkImage target = Allocated(kTargetSize, 8);
  const WorkImage copy = Allocated(kTargetSize, 8);
  for ([[maybe_unused]] auto run : state) {
    // Each iteration moves 2048 * 2048 bytes, 4 MiB, as one block: a yardstick for DecimateTarget,
    // whose source has the same size.
    std::memcpy(copy.As<uint8_t>().data, target.As<uint8_t>().data, kTargetSize * kTargetSize);
    // Makes the copied bytes count as used, so the compiler cannot drop the memcpy.
    benchmark::ClobberMemory();
  }
}

void DecimateTarget(benchmark::State& state, ProcessingPathFlags path) {
  if (Skipped(state, path)) return;
  const WorkImage target = Allocated(kTargetSize, 8);
  const WorkImage half = Allocated(kTargetSize / 2, 8);
  const WorkImage quarter = Allocated(kTargetSize / 4, 8);
  // Any path other than kAvx2Path gets the SSE kernel, so register only those two paths. One call
  // fills both the 1024 and the 512 level.
  const auto decimate = path == kAvx2Path ? DecimateAverage2x2TwoLevelsAvx2 : DecimateAverage2x2TwoLevelsSse;
  for ([[maybe_unused]] auto run : state) decimate(target.As<uint8_t>(), half.As<uint8_t>(), quarter.As<uint8_t>());
}

// The second argument is only the row's label; keep it in step with the path, evaluation and mask
// after it.
BENCHMARK_CAPTURE(WholeMap, Plain, kPlainPath, Evaluation::kFull, false);
BENCHMARK_CAPTURE(WholeMap, Sse2, kSsePath, Evaluation::kFull, false);
BENCHMARK_CAPTURE(WholeMap, Avx2, kAvx2Path, Evaluation::kFull, false);
BENCHMARK_CAPTURE(WholeMap, Avx2Pruned, kAvx2Path, Evaluation::kPruned, false);
BENCHMARK_CAPTURE(WholeMap, Avx2Masked, kAvx2Path, Evaluation::kFull, true);
BENCHMARK_CAPTURE(WholeMap, Avx2MaskedPruned, kAvx2Path, Evaluation::kPruned, true);

BENCHMARK_CAPTURE(OnePosition, Plain, kPlainPath, 1, false);
BENCHMARK_CAPTURE(OnePosition, Sse2, kSsePath, 1, false);
BENCHMARK_CAPTURE(OnePosition, Avx2, kAvx2Path, 1, false);
BENCHMARK_CAPTURE(OnePosition, Avx2Masked, kAvx2Path, 1, true);
BENCHMARK_CAPTURE(OnePosition, Avx2Step2, kAvx2Path, 2, false);

BENCHMARK(CopyTarget);
BENCHMARK_CAPTURE(DecimateTarget, Sse2, kSsePath);
BENCHMARK_CAPTURE(DecimateTarget, Avx2, kAvx2Path);

}  // namespace
}  // namespace kov::pat

int main(int argc, char** argv) {
  // Set before any benchmark runs, so that the rows measure one worker.
  KovSetWorkerCount(1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
}
