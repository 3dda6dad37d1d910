/*
 * Sets up and tears down the objects that a fuzzer's calls work on, and hands out their ids. The
 * constructor resets the process settings and fills a list of ids for each kind; Id then draws
 * from these lists, with an occasional lie, and Keep adds what later calls create. The destructor
 * resets the settings again before it frees the recorded ids and empties the folder. Demand stops
 * the process when a promise does not hold.
 */
#include "fuzz/calls/application.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "host/host_api.h"
#include "support/scene.h"

namespace kov::test {
namespace {

// Indexed by Kind, so the order must follow its enumerators; models and results share one
// function.
constexpr std::array<void (*)(KovId), kKindCount> kFreeOfKind = {
    KovImageFree, KpatFree, KpatFree, KovGraphicsContextFree, KovGraphicListFree, KovCalibrationFree};

// A workpiece upright, with its centre pixels at 27 and 28, and again turned.
Picture RenderScene() {
  Picture scene = RenderBackground(96, 72);
  Place(scene, {34, 34}, {27.5, 27.5, 0});
  Place(scene, {34, 34}, {69.2, 44.6, 12});
  return scene;
}

KovId ImageOf(const Picture& picture) {
  const KovId image = KovImageAlloc(picture.width, picture.height);
  KovImagePut(image, picture.pixels.data(), picture.width);
  return image;
}

void SwitchAngleSearchOn(KovId model) {
  KpatSetAngle(model, K_ANGLE_SWITCH, K_ON);
  KpatSetAngle(model, K_ANGLE_RANGE_ABOVE, 10);
  KpatSetAngle(model, K_ANGLE_ACCURACY, 1);
  KpatSetNumber(model, 2);
}

void ResetProcessSettings() {
  // The forced failure is cleared first, so that it cannot strike in the calls that follow.
  HostFailAllocation(0);
  HostOverride(Override::kCallRouting, static_cast<int64_t>(CallRouting::kByDepth));
  KovSetErrorCallback(nullptr, nullptr);
  KovSetArgumentChecking(K_ON);
  KovSetWorkerCount(1);
  KovSetInstructionSetCap(K_DEFAULT);
  KovGraphicsContextSetColor(K_DEFAULT, K_DEFAULT);
}

}  // namespace

void Demand(bool holds, const char* promise) {
  if (holds) return;
  std::fprintf(stderr, "Broken promise: %s\n", promise);
  std::abort();
}

Application::Application(std::span<const uint8_t> bytes, std::filesystem::path folder)
    : WildValues(bytes), folder_(std::move(folder)) {
  // Settings belong to the process and may be left over from an earlier input; the first objects
  // must not be made under them.
  ResetProcessSettings();
  AllocFirstObjects();
}

Application::~Application() {
  // Freeing comes after the reset. An id stays listed when an action frees its object, so stale
  // ids are passed here too, with argument checking on and the fuzzer's error callback removed.
  ResetProcessSettings();
  for (size_t kind = 0; kind < kKindCount; ++kind) {
    for (const KovId id : ids_[kind]) kFreeOfKind[kind](id);
  }
  for (const auto& file : std::filesystem::directory_iterator(folder_)) std::filesystem::remove(file);
}

void Application::AllocFirstObjects() {
  // Rendered once per process, since an Application is built anew for each run of bytes.
  static const Picture kScene = RenderScene();
  const KovId scene = ImageOf(kScene);
  Keep(Kind::kImage, scene);
  Keep(Kind::kImage, KovImageChild(scene, 3, 5, 90, 64));

  const auto teach = [&](int64_t type) {
    // The model covers pixels 16 to 39 both ways, whose centre, 27.5, is that of the upright
    // workpiece.
    const KovId model = KpatAllocModel(K_HOST_SYSTEM, scene, 16, 16, 24, 24, type, nullptr);
    Keep(Kind::kModel, model);
    return model;
  };
  teach(K_MODEL_CLASSIC);
  SwitchAngleSearchOn(teach(K_MODEL_CLASSIC));
  SwitchAngleSearchOn(teach(K_MODEL_OVERSCAN));

  Keep(Kind::kResult, KpatAllocResult(K_HOST_SYSTEM, K_DEFAULT, nullptr));
  Keep(Kind::kResult, KpatAllocResultNoCaching(K_HOST_SYSTEM, 2, nullptr));
  Keep(Kind::kContext, KovGraphicsContextAlloc());
  Keep(Kind::kList, KovGraphicListAlloc());
  constexpr double kTurnedAndScaled[] = {0.8, 0.6, 5, -0.6, 0.8, 30, 0, 0, 1};
  Keep(Kind::kCalibration, KovCalibrationAlloc(kTurnedAndScaled));
}

KovId Application::Id(Kind kind) {
  const auto oneOf = [&](size_t index) { return Pick<KovId>(ids_[index]); };
  if (!Rarely()) return oneOf(static_cast<size_t>(kind));
  switch (Byte() % 4) {
    case 0:
      return K_NULL;
    case 1:
      return oneOf(Byte() % kKindCount);
    case 2:
      // One off a real id: the likeliest way to hit a neighbouring object or a gap.
      return oneOf(static_cast<size_t>(kind)) + Pick({-1, 1});
    default:
      // Not any word: the fuzzer sees what is compared, and would learn the ids of the module's own objects.
      return static_cast<int32_t>(WildInteger()) * Pick<int64_t>({1, -(int64_t{1} << 31)});
  }
}

void Application::Keep(Kind kind, KovId id) {
  // A failed allocation leaves nothing behind, so null ids come from Id alone.
  if (id != K_NULL) ids_[static_cast<size_t>(kind)].push_back(id);
}

std::filesystem::path Application::FileName() {
  // Listing "a.mod" twice makes it two picks in six, so that loads often meet an earlier save. The
  // folder "missing" is not created here, and "." names the folder itself.
  return folder_ / Pick({"a.mod", "a.mod", "b.png", "\xC3\xA9.kmo", "missing/c.mod", "."});
}

}  // namespace kov::test
