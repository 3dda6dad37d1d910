// The paths of the windowed correlation against each other, on one core and a 512 x 512 image.
// With a 32 x 32 model, AVX2 should be at least 1.4 times as fast as SSE4.1 and 4 times as fast as the plain runner.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "kernels_windowed/chooser.h"
#include "kov/kov.h"

namespace kov::pat {
namespace {

constexpr int64_t kImageSize = 512;

std::vector<uint8_t> NoisePixels() {
  std::vector<uint8_t> pixels(kImageSize * kImageSize);
  std::generate(pixels.begin(), pixels.end(), std::minstd_rand());
  return pixels;
}

WindowedModelView ModelOf(const ImageView& pixels) {
  double sum = 0;
  double squares = 0;
  for (int64_t y = 0; y < pixels.height; ++y) {
    for (int64_t x = 0; x < pixels.width; ++x) {
      sum += pixels.At(x, y);
      squares += pixels.At(x, y) * pixels.At(x, y);
    }
  }
  const int64_t count = pixels.width * pixels.height;
  return {pixels, count, sum, count * squares - sum * sum};
}

bool ProcessorHas(WindowedPaths path) {
  if (path == WindowedPaths::kAvx2) return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return path != WindowedPaths::kSse41 || __builtin_cpu_supports("sse4.1");
}

void Windowed(benchmark::State& state, WindowedPaths path) {
  if (!ProcessorHas(path)) return state.SkipWithError("the processor lacks the instruction set");
  KovSetWorkerCount(1);
  const int64_t modelSize = state.range(0);
  const int64_t mapSize = kImageSize - modelSize + 1;
  const std::vector<uint8_t> pixels = NoisePixels();
  std::vector<uint16_t> scores(mapSize * mapSize);
  const ImageView image{pixels.data(), kImageSize, kImageSize, kImageSize};
  const WindowedRequest<uint16_t> request{.result = {scores.data(), mapSize, mapSize, mapSize},
                                          .image = image,
                                          .model = ModelOf(image.Window(0, 0, modelSize, modelSize)),
                                          .kind = ScoreKind::kNormalized,
                                          .subKind = ScoreSubKind::kCoefficient,
                                          .scale = kDefaultScale};
  for ([[maybe_unused]] auto iteration : state) {
    benchmark::DoNotOptimize(ComputeWindowedCorrelationU16(request, 1, path));
  }
  state.SetItemsProcessed(state.iterations() * mapSize * mapSize * request.model.pixelCount);
}

// The argument is the model's size; 256 is the least that takes 64-bit sums. An item is one product of two pixels.
BENCHMARK_CAPTURE(Windowed, Avx2, WindowedPaths::kAvx2)->Arg(8)->Arg(32)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Windowed, Sse41, WindowedPaths::kSse41)->Arg(8)->Arg(32)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Windowed, Sse2Rows, WindowedPaths::kSse2)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Windowed, PlainRows, WindowedPaths::kPlain)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kov::pat

BENCHMARK_MAIN();
