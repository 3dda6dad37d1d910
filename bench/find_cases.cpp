#include "find_cases.h"

#include <algorithm>
#include <cmath>

namespace kov::test {
namespace {

constexpr FindCase kCases[] = {
    {.name = "2048 x 2048, default settings", .goal = 4},
    {.name = "2048 x 2048, wrapped memory", .goal = 4.5, .isWrapped = true},
    {.name = "8192 x 8192, default settings", .goal = 4, .side = 8192},
    {.name = "2048 x 2048, a quarter don't-care", .goal = 8, .hasDontCare = true},
    {.name = "2048 x 2048, 100 occurrences", .goal = 60, .occurrencesPerSide = 10},
    {.name = "Full circle, classic model", .goal = 500, .searchesFullCircle = true},
    {.name = "Full circle, overscan model",
     .goal = 100,
     .sharedGoal = 0.5,
     .searchesFullCircle = true,
     .modelType = K_MODEL_OVERSCAN},
};

constexpr int64_t kModelSide = 128;
// The pattern is the middle of a workpiece that covers it at every angle, so that an overscan model's margin turns too.
constexpr Workpiece kWorkpiece = {.width = 182, .height = 182};
constexpr double kTurn = 217.3;  // of the workpiece in a search over angles
constexpr double kAngleAccuracy = 0.1;
constexpr double kPositionTolerance = 0.25;

// One occurrence in each cell of a grid, each at another fraction of a pixel.
std::vector<Pose> PosesOf(const FindCase& findCase) {
  const int64_t perSide = findCase.occurrencesPerSide;
  const int64_t cell = findCase.side / perSide;
  const auto along = [&](int64_t index) { return static_cast<double>(cell) * (static_cast<double>(index) + 0.5); };
  std::vector<Pose> poses;
  for (int64_t row = 0; row < perSide; ++row) {
    for (int64_t column = 0; column < perSide; ++column) {
      const double shift = 0.3 + 0.07 * static_cast<double>(poses.size());
      poses.push_back({along(column) + shift, along(row) - shift, findCase.searchesFullCircle ? kTurn : 0});
    }
  }
  return poses;
}

// Larger targets repeat one background, which takes far longer to render than to search.
Picture RenderScene(int64_t side, const std::vector<Pose>& poses) {
  constexpr int64_t kTileSide = 2048;
  static const Picture kTile = RenderBackground(kTileSide, kTileSide);
  Picture scene(side, side);
  for (int64_t y = 0; y < side; ++y) {
    for (int64_t x = 0; x < side; ++x) scene.At(x, y) = kTile.At(x % kTileSide, y % kTileSide);
  }
  for (const Pose& pose : poses) Place(scene, kWorkpiece, pose);
  return scene;
}

KovId CopyToImage(const Picture& picture) {
  const KovId image = KovImageAlloc(picture.width, picture.height);
  KovImagePut(image, picture.pixels.data(), picture.width);
  return image;
}

KovId Teach(int64_t modelType) {
  constexpr int64_t kSampleSide = 2 * kModelSide;
  constexpr double kCentre = (kSampleSide - 1) / 2.0;
  constexpr int64_t kCorner = (kSampleSide - kModelSide) / 2;
  const KovId sample = CopyToImage(RenderScene(kSampleSide, {{kCentre, kCentre}}));
  const KovId model =
      KpatAllocModel(K_HOST_SYSTEM, sample, kCorner, kCorner, kModelSide, kModelSide, modelType, nullptr);
  KovImageFree(sample);
  return model;
}

void IgnoreOneQuarter(KovId model) {
  constexpr uint8_t kIgnored = 1;
  Picture mask(kModelSide, kModelSide);
  for (int64_t y = 0; y < kModelSide / 2; ++y) std::fill_n(&mask.At(0, y), kModelSide / 2, kIgnored);
  const KovId image = CopyToImage(mask);
  KpatSetDontCare(model, image, 0, 0, kIgnored);
  KovImageFree(image);
}

void SearchFullCircle(KovId model) {
  KpatSetAngle(model, K_ANGLE_SWITCH, K_ON);
  KpatSetAngle(model, K_ANGLE_RANGE_BELOW, 180);
  KpatSetAngle(model, K_ANGLE_RANGE_ABOVE, 180);
  KpatSetAngle(model, K_ANGLE_ACCURACY, kAngleAccuracy);
  KpatSetAngle(model, K_ANGLE_INTERPOLATION, K_INTERPOLATE_BILINEAR);
  KpatSetAccuracy(model, K_ACCURACY_FINE);
  KpatSetCertainty(model, 100);
}

KovId PrepareModel(const FindCase& findCase) {
  const KovId model = Teach(findCase.modelType);
  if (findCase.hasDontCare) IgnoreOneQuarter(model);
  if (findCase.occurrencesPerSide > 1) KpatSetNumber(model, K_EVERY);
  if (findCase.searchesFullCircle) SearchFullCircle(model);
  KpatPreprocModel(K_NULL, model, K_DEFAULT);
  return model;
}

std::vector<Pose> FoundPoses(KovId result, bool hasAngles) {
  std::vector<Pose> poses(std::max<int64_t>(KpatGetNumber(result, nullptr), 0));
  if (poses.empty()) return poses;
  const auto read = [&](int64_t type, double Pose::*field) {
    std::vector<double> values(poses.size());
    KpatGetResult(result, type, values.data());
    for (size_t index = 0; index < poses.size(); ++index) poses[index].*field = values[index];
  };
  read(K_RESULT_X, &Pose::x);
  read(K_RESULT_Y, &Pose::y);
  if (hasAngles) read(K_RESULT_ANGLE, &Pose::angle);
  return poses;
}

bool AreAlike(const Pose& a, const Pose& b) {
  return std::hypot(a.x - b.x, a.y - b.y) <= kPositionTolerance && AngleDistance(a.angle, b.angle) <= kAngleAccuracy;
}

}  // namespace

std::span<const FindCase> FindCases() { return kCases; }

PreparedFind::PreparedFind(const FindCase& findCase)
    : hasAngles_(findCase.searchesFullCircle),
      poses_(PosesOf(findCase)),
      scene_(RenderScene(findCase.side, poses_)),
      target_(findCase.isWrapped ? KovImageWrap(scene_.pixels.data(), scene_.width, scene_.height, scene_.width)
                                 : CopyToImage(scene_)),
      model_(PrepareModel(findCase)),
      result_(KpatAllocResult(K_HOST_SYSTEM, K_DEFAULT, nullptr)) {}

PreparedFind::~PreparedFind() {
  KpatFree(result_);
  KpatFree(model_);
  KovImageFree(target_);
}

void PreparedFind::Run() const {
  KovImageChanged(target_);
  KpatFindModel(target_, model_, result_);
}

bool PreparedFind::FoundThePoses() const {
  const std::vector<Pose> found = FoundPoses(result_, hasAngles_);
  return found.size() == poses_.size() && std::ranges::all_of(poses_, [&](const Pose& drawn) {
           return std::ranges::any_of(found, [&](const Pose& pose) { return AreAlike(pose, drawn); });
         });
}

}  // namespace kov::test
