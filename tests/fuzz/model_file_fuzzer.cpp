// Takes its input for a model file. A model that is accepted must be safe to search with, and must survive saving.

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>

#include "api/stream/model_reader.h"
#include "support/stream_fixture.h"

namespace kov::test {
namespace {

void Ensure(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "Not true: %s. The last error: %s\n", what, KovErrorMessage());
  std::abort();
}

// The pattern itself on a background, so that a search has something to refine.
HostImage SceneFor(KovId model) {
  static const Picture kBackground = RenderBackground(56, 48);
  HostImage scene = ToImage(kBackground);
  KpatCopy(model, scene.Child({14, 12, 40, 34}), K_DEFAULT);
  return scene;
}

void Search(KovId model) {
  const HostImage scene = SceneFor(model);
  const Result result = NewResult();
  KpatFindModel(scene, model, result);
  OccurrencesOf(result);
  KpatDraw(K_DEFAULT, result, scene, K_DRAW_OUTLINE | K_DRAW_CROSS, K_DEFAULT, K_DEFAULT);
}

// Fine steps over a wide range are sound, but their thousands of turned copies would use up the fuzzer's time.
bool IsTooSlow(std::span<const uint8_t> file) {
  constexpr double kMostCopies = 80;
  const auto isTooFine = [](double range, double step) {
    return range / (step == K_STEP_FROM_PATTERN ? 1 : step) > kMostCopies;
  };
  pat::ByteReader in(file.data(), std::ssize(file));
  const std::optional<pat::StoredModel> stored = pat::ReadStoredModel(in);
  if (stored && stored->overscan) {
    const pat::OverscanAngleSettings& angles = stored->overscan->record.requestedSettings;
    return angles.coarse.count + angles.fine.count > kMostCopies ||
           isTooFine(angles.deltaNeg + angles.deltaPos, angles.angleStep);
  }
  if (!stored || !stored->angleValues) return false;
  const auto value = [&](int64_t setting) {
    return (*stored->angleValues)[std::ranges::find(pat::kStoredAngleSettings, setting) -
                                  pat::kStoredAngleSettings.begin()];
  };
  return isTooFine(value(K_ANGLE_RANGE_BELOW) + value(K_ANGLE_RANGE_ABOVE), value(K_ANGLE_STEP));
}

void TryFile(std::span<const uint8_t> file) {
  const Model model = RestoreFromBytes(file);
  if (model == K_NULL) {
    return Ensure(KovErrorCode() == K_ERROR_FILE_ACCESS || KovErrorCode() == K_ERROR_MEMORY, "a refusal is reported");
  }
  Ensure(KovErrorCode() == K_ERROR_NONE, "a model comes without an error");
  Search(model);

  const Bytes saved = SaveToBytes(model);
  pat::ByteReader in(saved.data(), std::ssize(saved));
  Ensure(pat::ReadStoredModel(in) && in.Offset() == std::ssize(saved), "what is saved can be read");
}

// Overwrites what may be a field with a limit of its type, or with a number that means something to the library.
template <typename T>
void PlantExtreme(std::span<uint8_t> file, std::minstd_rand& random) {
  using Limits = std::numeric_limits<T>;
  constexpr std::array kMeaningful = {0,
                                      1,
                                      -1,
                                      2,
                                      3,
                                      100,
                                      180,
                                      360,
                                      -32768,
                                      K_ON,
                                      K_OFF,
                                      K_KEEP,
                                      K_STEP_FROM_PATTERN,
                                      K_LEVEL_FROM_ANALYSIS,
                                      K_DEFAULT,
                                      K_EVERY};
  constexpr std::array kLimits = {Limits::lowest(), Limits::max(), Limits::denorm_min(), Limits::epsilon(),
                                  Limits::quiet_NaN()};
  const auto anyOf = [&](const auto& values) { return static_cast<T>(values[random() % values.size()]); };
  const T value = random() % 2 == 0 ? anyOf(kMeaningful) : anyOf(kLimits);
  if (file.size() <= sizeof value) return;
  const size_t evenOffset = random() % (file.size() - sizeof value) / 2 * 2;
  std::memcpy(&file[evenOffset], &value, sizeof value);
}

}  // namespace
}  // namespace kov::test

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

// Most of libFuzzer's own changes move bytes, which only gets a file refused early. So most changes here do not.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
  using kov::test::PlantExtreme;
  constexpr std::array kPlanters = {PlantExtreme<int16_t>, PlantExtreme<int32_t>, PlantExtreme<int64_t>,
                                    PlantExtreme<float>, PlantExtreme<double>};
  constexpr int kPlantsPerChange = 4;
  std::minstd_rand random(seed);
  if (random() % 3 == 0) return LLVMFuzzerMutate(data, size, maxSize);
  for (int plant = 0; plant < kPlantsPerChange; ++plant) kPlanters[random() % kPlanters.size()]({data, size}, random);
  return size;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (kov::test::IsTooSlow({data, size})) return 0;
  const kov::test::WorkerCountScope oneThread(1);
  const int64_t objects = kov::HostLiveObjectCount();
  kov::test::TryFile({data, size});
  kov::test::Ensure(kov::HostLiveObjectCount() == objects, "every object is freed");
  return 0;
}
