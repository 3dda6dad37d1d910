/*
 * Runs every windowed kernel directly, without a dispatcher, and compares what it stores with a
 * reference that imitates the arithmetic of its family. A test builds a scene and a guarded result
 * plane, lets `Correlate` provide the line buffers and run the workers in turn, and then checks
 * the whole plane, gaps included. Other tests tamper with the model statistics to force a chosen
 * numerator or divisor, so that rounding, saturation and fused products show in a single element.
 * The score index ties the tables together: it selects the kind and sub-kind of the request as
 * well as the kernel.
 */
#include "kernels_windowed_avx2/kernels.h"

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <array>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "kernels_windowed/windowed_scene.h"
#include "kernels_windowed_sse41/kernels.h"

namespace kov::test {
namespace {

using namespace kov::pat;

// Indexes into kWholeMapScores and into a family's kernels.
enum ScoreIndex { k4000, k4001, k4002, k4003, kKind2, kScoreCount };

// One instruction set and sum width, with its kernels in the order of ScoreIndex. `sumBytes` is
// the size of one element of the line buffers.
struct Family {
  const char* name;
  Arithmetic arithmetic;
  size_t sumBytes;
  std::array<WindowedKernel<uint16_t>*, kScoreCount> u16;
  std::array<WindowedKernel<float>*, kScoreCount> f32;
};

#define FIVE_KERNELS(prefix) \
  { prefix##Sub4000, prefix##Sub4001, prefix##Sub4002, prefix##Sub4003, prefix##Kind2 }
// The name is pasted into the Arithmetic enumerator and the kernel names and also names the test
// instance, so all of them must be spelled alike.
#define FAMILY(name, sumBytes)                                                     \
  Family {                                                                         \
#name, Arithmetic::k##name, sumBytes, FIVE_KERNELS(WindowedKernel##name##U16), \
        FIVE_KERNELS(WindowedKernel##name##F32)                                    \
  }

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class WindowedKernels : public testing::TestWithParam<Family> {
 protected:
  struct Options {
    double scale = 32767;
    int64_t workers = 1;
    Size beyondPositions = {0, 0};  // how much larger the result is than the image allows
    Guard guard = Guard::kAfter;
  };

  void SetUp() override {
    if (!CanRun(GetParam().arithmetic)) GTEST_SKIP() << "the processor lacks the instruction set";
  }

  static bool HasWideSums() { return GetParam().sumBytes == 8; }

  template <typename Element>
  static WindowedKernel<Element>* Kernel(int score) {
    if constexpr (std::is_same_v<Element, float>) {
      return GetParam().f32[score];
    } else {
      return GetParam().u16[score];
    }
  }

  // Runs the workers one after the other, on lines that are dirty and as short as they may be.
  template <typename Element>
  static WindowedRequest<Element> Correlate(const Scene& scene, int score, const Plane<Element>& result,
                                            const Options& options) {
    const auto request =
        scene.Request(result, kWholeMapScores[score].kind, kWholeMapScores[score].subKind, options.scale);
    // Each worker has four lines as wide as the image. For 3 workers, an image 28 wide and 8-byte
    // sums that is 3 * 4 * 28 * 8 = 2688 bytes, and a kernel that strays over the guarded end
    // faults.
    const GuardedBuffer lines(options.workers * 4 * request.image.width * GetParam().sumBytes, options.guard);
    std::memset(lines.Data(), 0xEE, lines.Size());
    WindowedCorrelationJob<Element> job{request, lines.Data(), request.image.width, options.workers};
    for (int64_t worker = 0; worker < options.workers; ++worker) Kernel<Element>(score)(job, worker);
    return request;
  }

  template <typename Element>
  static void ExpectReferenceScores(const Scene& scene, const Options& options) {
    for (int score = 0; score < kScoreCount; ++score) {
      const Plane<Element> result({scene.Positions().width + options.beyondPositions.width,
                                   scene.Positions().height + options.beyondPositions.height},
                                  options.guard);
      const auto request = Correlate(scene, score, result, options);
      EXPECT_TRUE(HoldsScores(result, scene, request, GetParam().arithmetic))
          << "score " << score << ", " << sizeof(Element) << "-byte elements, model " << scene.model.width << "x"
          << scene.model.height << ", positions " << scene.Positions().width << "x" << scene.Positions().height << ", "
          << options.workers << " workers, scale " << options.scale;
    }
  }

  static void ExpectReferenceScoresOfAllKernels(const Scene& scene, const Options& options) {
    ExpectReferenceScores<uint16_t>(scene, options);
    ExpectReferenceScores<float>(scene, options);
  }

  template <typename Element>
  static Element FirstScore(const Scene& scene, int score, double scale = 32767) {
    const Plane<Element> result(scene.Positions());
    Correlate(scene, score, result, {.scale = scale});
    return result.At(0, 0);
  }
};

TEST_P(WindowedKernels, MatchBruteForceAtEveryRowLengthAndShareHeight) {
  std::minstd_rand random(7);
  // Both ends are included: between(-1, 2) shifts a remainder of 0 to 3 down to -1 to 2. The fixed
  // seed brings the same scenes back on each run.
  const auto between = [&](int low, int high) { return low + static_cast<int>(random() % (high - low + 1)); };
  // A row that is no multiple of a vector leaves a remainder, so every length up to 66 is tried,
  // and longer ones on both sides of 256 and 264.
  std::vector<int64_t> rowLengths = {255, 256, 257, 263, 264, 271, 272, 513, 560};
  for (int length = 1; length <= 66; ++length) rowLengths.push_back(length);

  for (const int64_t columns : rowLengths) {
    for (const Guard guard : {Guard::kAfter, Guard::kBefore}) {
      const Scene scene({.model = {between(1, 35), between(1, 5)},
                         .positions = {columns, between(1, 7)},
                         .paintImage = Noise(random()),
                         .guard = guard});
      // A result that is smaller than the image allows is as legal as a larger one.
      const Size beyond{between(columns > 1 ? -1 : 0, 2), between(scene.Positions().height > 1 ? -1 : 0, 2)};
      ExpectReferenceScoresOfAllKernels(scene, {32767, between(1, 4), beyond, guard});
      if (HasFailure()) return;
    }
  }
}

TEST_P(WindowedKernels, AgreeWithTheTextbookCoefficient) {
  const Scene scene({.model = {13, 9}, .positions = {37, 5}});
  const Plane<float> floats(scene.Positions());
  const Plane<uint16_t> words(scene.Positions());
  for (const int score : {k4000, k4001, k4002, k4003}) {
    Correlate(scene, score, floats, {.scale = 1000});
    Correlate(scene, score, words, {.scale = 1000});
    for (int64_t y = 0; y < 5; ++y) {
      for (int64_t x = 0; x < 37; ++x) {
        long double expected = scene.CoefficientAt(x, y);
        // Clipping must come before squaring, which loses the sign: a coefficient of -0.5 scores 0
        // for k4003 but 0.25 for k4001.
        if (score >= k4002) expected = std::max(expected, 0.0L);
        if (score == k4001 || score == k4003) expected *= expected;
        ASSERT_NEAR(floats.At(x, y), expected, 1e-7);
        // Words hold negative scores in two's complement, -500 as 65036, hence the cast. The
        // tolerance of 0.5 is the error of rounding to a whole number.
        ASSERT_NEAR(static_cast<int16_t>(words.At(x, y)), expected * 1000, 0.5);
      }
    }
  }
}

TEST_P(WindowedKernels, AWorkerWritesOnlyItsOwnRowsAndLines) {
  const Scene scene({.model = {9, 3}, .positions = {20, 10}});
  // Ten rows among three workers make shares of 4, 3 and 3: the row left over goes to the first.
  const int64_t firstRows[] = {0, 4, 7, 10};
  for (int64_t worker = 0; worker < 3; ++worker) {
    const Plane<float> result(scene.Positions());
    const auto request = scene.Request(result, ScoreKind::kNormalized, ScoreSubKind::kCoefficient, 1);
    const size_t bytesPerWorker = 4 * request.image.width * GetParam().sumBytes;
    const GuardedBuffer lines(3 * bytesPerWorker);
    WindowedCorrelationJob<float> job{request, lines.Data(), request.image.width, 3};

    Kernel<float>(k4000)(job, worker);

    EXPECT_TRUE(result.Holds([&](int64_t x, int64_t y) -> std::optional<float> {
      if (y < firstRows[worker] || y >= firstRows[worker + 1]) return std::nullopt;
      return ReferenceElement(request, GetParam().arithmetic, *scene.SumsAt(x, y));
    }));
    // Once the worker's own lines are wiped, any byte that is not 0 was written into the lines of
    // another. This relies on a new buffer being all zeros.
    std::memset(lines.Data() + worker * bytesPerWorker, 0, bytesPerWorker);
    EXPECT_EQ(std::count(lines.Data(), lines.Data() + lines.Size(), 0), lines.Size());
  }
}

TEST_P(WindowedKernels, TouchNothingWhenTheModelIsLargerThanTheImage) {
  for (const Size model : {Size{21, 4}, Size{4, 21}, Size{40, 40}}) {
    const Plane<float> result({8, 8});
    WindowedCorrelationJob<float> job{};
    job.result = result.View();
    // The pixels are null, so reading even one of them would crash. The models are too wide, too
    // high, and both.
    job.image = {nullptr, 20, 20, 20};
    job.model = {{nullptr, model.width, model.height, model.width}};
    job.workerCount = 1;
    Kernel<float>(k4000)(job, 0);
    EXPECT_TRUE(result.IsUntouched());
  }
}

TEST_P(WindowedKernels, CarryBrightSumsWithoutOverflow) {
  // With 255 * 257 = 65535 pixels the largest possible sum of squares is 65535 * 255 * 255 =
  // 4261413375, which still fits 32 unsigned bits. At 512 x 256 it can reach 8522956800, so that
  // size is left to the wide sums.
  std::vector<Size> models = {{255, 257}};
  if (HasWideSums()) models.insert(models.end(), {{512, 256}, {70001, 2}, {801, 600}});
  for (const Size model : models) {
    // A short row and one that is long enough for whole vectors of positions.
    for (const Size positions : {Size{2, 3}, Size{17, 3}}) {
      const Scene scene({model, positions, Noise(1, 254, 2), Noise(2, 254, 2)});
      ExpectReferenceScores<float>(scene, {});
    }
  }
  // Wrapped sums would leave a covariance that is far from 0.
  if (HasWideSums()) ExpectReferenceScores<float>(Scene({{512, 256}, {17, 3}, Flat(255), Flat(255)}), {});
}

TEST_P(WindowedKernels, ScoreALargeFlatWindowAsZero) {
  // With 1029 * 1031 = 1060899 pixels the products pass 2^53 and get rounded. The fused image term
  // of the flat window then comes out as -7 instead of 0, and Avx2Sum64 has to raise it to 0
  // before the root is taken.
  const Scene scene({HasWideSums() ? Size{1029, 1031} : Size{255, 257}, {1, 1}, Flat(255), Noise(2)});
  for (const int score : {k4000, k4001, k4002, k4003}) {
    // Comparing the bits also rejects -0, which equals 0 as a float.
    EXPECT_EQ(std::bit_cast<uint32_t>(FirstScore<float>(scene, score)), 0u) << score;
    EXPECT_EQ(FirstScore<uint16_t>(scene, score), 0) << score;
  }
}

TEST_P(WindowedKernels, PassOddScalesAndModelTermsThroughTheArithmetic) {
  // The image is flat left of column 12 and the model is 8 wide, so the windows at x = 0 to 4 are
  // flat and have an image term of 0.
  Scene scene({{8, 4}, {40, 3}, PartlyFlat(12)});
  for (const double term : {scene.model.modelTerm, 0.0, -0.0, -1e9, 1e-3, kNaN}) {
    scene.model.modelTerm = term;
    for (const double scale : {32767.0, 0.0, -300.0, 1e6, 1e12}) ExpectReferenceScoresOfAllKernels(scene, {scale});
  }
}

// One position with the given numerator, whose image term is 1.
class OnePosition : public Scene {
 public:
  OnePosition(double numerator, double modelTerm)
      : Scene({{2, 1}, {1, 1}, [](int64_t x, int64_t) { return x; }, Flat(0)}) {
    // The image holds 0 and 1 and the model only 0, so n = 2, sx = sxx = 1 and sxy = 0. The
    // numerator n * sxy - sx * modelSum is then -modelSum, and the image term is 2 * 1 - 1 * 1 =
    // 1.
    model.modelSum = -numerator;
    model.modelTerm = modelTerm;
  }
};

TEST_P(WindowedKernels, RoundNormalizedScoresToEvenAndSaturateThem) {
  // Ties go to the even neighbour, then the word saturates. NaN and scores outside int32, such as
  // 3e9, first become the smallest int32 and so end at -32768, not at 32767.
  const std::pair<double, int16_t> cases[] = {{2.5, 2},         {3.5, 4},           {-0.5, 0},    {-1.5, -2},
                                              {32767.5, 32767}, {-32767.5, -32768}, {4e4, 32767}, {-4e4, -32768},
                                              {3e9, -32768},    {kNaN, -32768}};
  for (const auto& [score, stored] : cases) {
    EXPECT_EQ(static_cast<int16_t>(FirstScore<uint16_t>(OnePosition(score, 1), k4000, 1)), stored) << score;
  }
}

TEST_P(WindowedKernels, KeepTheLowBitsOfACovariance) {
  // Only the low 16 bits are kept, and the AVX2 kernels then cap them at 32767. So 70000 gives
  // 70000 - 65536 = 4464 in both, while 40000 gives 32767 or 40000. Beyond int32 the bits are
  // those of the smallest int32, which are 0.
  const struct {
    double numerator;
    uint16_t avx2, sse41;
  } cases[] = {{0, 0, 0},
               {32767, 32767, 32767},
               {32768, 32767, 32768},
               {40000, 32767, 40000},
               {65535, 32767, 65535},
               {65536, 0, 0},
               {70000, 4464, 4464},
               {-1, 32767, 65535},
               {-32768, 32767, 32768},
               {-65536, 0, 0},
               {-65531, 5, 5},
               {-32769, 32767, 32767},
               {2147483647, 32767, 65535},
               {-2147483648.0, 0, 0},
               {2147483648.0, 0, 0},
               {2147483649, 0, 0},
               {-2147483649, 0, 0},
               {3e9, 0, 0}};
  for (const auto& [numerator, avx2, sse41] : cases) {
    EXPECT_EQ(FirstScore<uint16_t>(OnePosition(numerator, 1), kKind2), IsAvx2(GetParam().arithmetic) ? avx2 : sse41)
        << numerator;
  }
}

TEST_P(WindowedKernels, OnlyOneFamilyMultipliesByTheReciprocalOfTheScale) {
  // 98 / 49 is 2, but 98 * (1 / 49) is just below it, which breaks the tie at 1 / 2 upwards.
  EXPECT_EQ(FirstScore<uint16_t>(OnePosition(1, 98), k4001, 49), GetParam().arithmetic == Arithmetic::kSse41Sum32);
}

TEST_P(WindowedKernels, OnlyAvx2FusesTheNumerator) {
  // The numerator is 1 * 1 - 3 * (1 / 3): zero if the product is rounded, else its rounding error.
  Scene scene({{3, 1}, {1, 1}, Flat(1), [](int64_t x, int64_t) { return x == 0; }});
  scene.model.pixelCount = 1;
  scene.model.modelSum = 1.0 / 3;
  // Three times the double nearest to 1 / 3 is exactly 1 - 2^-54, so the fused remainder is 2^-54,
  // which a float can hold.
  EXPECT_EQ(FirstScore<float>(scene, kKind2), IsAvx2(GetParam().arithmetic) ? 0x1p-54f : 0);
}

TEST_P(WindowedKernels, AreImmuneToTheCallersFloatingPointStateAndRestoreIt) {
  const Scene scene({{8, 4}, {40, 3}, PartlyFlat(12)});
  const uint32_t hostile = kTrapInvalidAndDivide | kRoundTowardZero;
  const auto expectUnmoved = [&]<typename Element>(int score, double scale) {
    const Plane<Element> result(scene.Positions());
    WindowedRequest<Element> request{};
    const uint32_t after =
        RunWithFloatControl(hostile | _MM_EXCEPT_MASK, [&] { request = Correlate(scene, score, result, {scale}); });
    // The traps and the rounding mode must come back as they were. All exception flags go in set,
    // and only those for invalid operations and division by zero are expected to be clear
    // afterwards.
    EXPECT_EQ(after, hostile | (_MM_EXCEPT_MASK & ~(_MM_EXCEPT_INVALID | _MM_EXCEPT_DIV_ZERO)));
    EXPECT_TRUE(HoldsScores(result, scene, request, GetParam().arithmetic)) << "score " << score << ", scale " << scale;
  };
  // The squared scores of words divide by the scale, so 0 provokes a division by zero, and with
  // the image term 0 of a flat window also the invalid product of 0 and infinity.
  for (const double scale : {32767.0, 0.0}) {
    for (int score = 0; score < kScoreCount; ++score) {
      expectUnmoved.operator()<uint16_t>(score, scale);
      expectUnmoved.operator()<float>(score, scale);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Families, WindowedKernels,
                         testing::Values(FAMILY(Avx2Sum32, 4), FAMILY(Avx2Sum64, 8), FAMILY(Sse41Sum32, 4),
                                         FAMILY(Sse41Sum64, 8)),
                         [](const auto& family) { return std::string(family.param.name); });

}  // namespace
}  // namespace kov::test
