/*
 * Builds searches whose answers are known beforehand, by drawing copies of a pattern at chosen
 * poses and comparing what the library finds with them. A row of kCases goes to the PreparedFind
 * constructor, which works out the poses, paints the scene from them, turns it into a library
 * image and teaches the models. Backdrop selects one of two routes: kRendered uses PosesOf,
 * RenderScene and PrepareModel, while kTextureParts uses PartPoses, RenderTextureScene and
 * TeachPart. On the second route pose, model and texture origin belong together by index.
 * FoundThePoses judges the result that the last Run left.
 */
#include "find_cases.h"

#include <algorithm>
#include <cmath>

namespace kov::test {
namespace {

// One part of a texture, drawn once into a target of another.
constexpr FindCase PartsCase(std::string_view name, int64_t modelSide, int64_t pruning, bool isOnPlainBelt = false) {
  return {.name = name,
          .goal = 4,
          .backdrop = Backdrop::kTextureParts,
          .modelSide = modelSide,
          .pruning = pruning,
          .isOnPlainBelt = isOnPlainBelt};
}

// Fields that a row leaves out keep the defaults of FindCase, so a row without a side searches
// 2048 x 2048. Designated initialisers must follow the order of the fields in FindCase, or the row
// does not compile.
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
    // Parts of a texture as strong at coarse scales as at fine ones, like a photograph's, whose models prune by
    // default.
    PartsCase("Texture, 128 px, default", 128, K_DEFAULT),
    PartsCase("Texture, 128 px, pruning on", 128, K_ON),
    PartsCase("Texture, 128 px, pruning off", 128, K_OFF),
    PartsCase("Texture, 64 px, default", 64, K_DEFAULT),
    PartsCase("Texture, 64 px, pruning on", 64, K_ON),
    PartsCase("Texture, 64 px, pruning off", 64, K_OFF),
    PartsCase("Texture, 32 px, default", 32, K_DEFAULT),
    PartsCase("Texture, 32 px, pruning on", 32, K_ON),
    PartsCase("Texture, 32 px, pruning off", 32, K_OFF),
    {.name = "Texture, 16 models pooled", .goal = 20, .backdrop = Backdrop::kTextureParts, .pooledModels = 16},
    {.name = "Look-alikes, 16 models pooled",
     .goal = 20,
     .backdrop = Backdrop::kTextureParts,
     .pooledModels = 16,
     .hasLookAlikes = true},
    // Where some are missing, the search goes on looking for them among what the others' neighbourhoods hid.
    {.name = "Look-alikes, 12 of 16 pooled",
     .goal = 20,
     .backdrop = Backdrop::kTextureParts,
     .pooledModels = 16,
     .hasLookAlikes = true,
     .absentModels = 4},
    // Where nothing but the copy correlates, pruning skips the most.
    PartsCase("Plain belt, 64 px, default", 64, K_DEFAULT, true),
    PartsCase("Plain belt, 64 px, pruning on", 64, K_ON, true),
    PartsCase("Plain belt, 64 px, pruning off", 64, K_OFF, true),
};

// Used on the kRendered route, where FindCase::modelSide is not read. The workpiece below must
// cover the model's diagonal, 128 x 1.4142 = 181.02, hence 182; a larger model needs a larger
// workpiece.
constexpr int64_t kModelSide = 128;
// The pattern is the middle of a workpiece that covers it at every angle, so that an overscan model's margin turns too.
constexpr Workpiece kWorkpiece = {.width = 182, .height = 182};
constexpr double kTurn = 217.3;  // of the workpiece in a search over angles
// Serves twice: SearchFullCircle asks the library for it, and AreAlike lets a found angle be off
// by as much.
constexpr double kAngleAccuracy = 0.1;
constexpr double kPositionTolerance = 0.25;
// Wider, because the copies on the kTextureParts route carry noise that the taught parts lack.
constexpr double kNoisyPositionTolerance = 0.5;

// One occurrence in each cell of a grid, each at another fraction of a pixel.
std::vector<Pose> PosesOf(const FindCase& findCase) {
  const int64_t perSide = findCase.occurrencesPerSide;
  // Ten to a side in 2048 pixels gives cells of 204, with centres at 102, 306 and so on. A cell
  // must stay larger than the workpiece's 182 pixels, or neighbours overlap.
  const int64_t cell = findCase.side / perSide;
  const auto along = [&](int64_t index) { return static_cast<double>(cell) * (static_cast<double>(index) + 0.5); };
  std::vector<Pose> poses;
  for (int64_t row = 0; row < perSide; ++row) {
    for (int64_t column = 0; column < perSide; ++column) {
      // Steps of 0.07 give up to 100 occurrences different fractions of a pixel, as 7 and 100
      // share no factor. The shift also grows by whole pixels: the last of 100 lies 0.3 + 6.93 =
      // 7.23 aside, still within the room its cell leaves.
      const double shift = 0.3 + 0.07 * static_cast<double>(poses.size());
      poses.push_back({along(column) + shift, along(row) - shift, findCase.searchesFullCircle ? kTurn : 0});
    }
  }
  return poses;
}

// Larger targets repeat one background, which takes far longer to render than to search.
Picture RenderScene(int64_t side, const std::vector<Pose>& poses) {
  constexpr int64_t kTileSide = 2048;
  // Rendered at the first call and kept for later ones, so scenes of any size start with the same
  // background. A side of 8192 repeats it 4 x 4 times; the sample in Teach takes only its top left
  // corner.
  static const Picture kTile = RenderBackground(kTileSide, kTileSide);
  Picture scene(side, side);
  for (int64_t y = 0; y < side; ++y) {
    for (int64_t x = 0; x < side; ++x) scene.At(x, y) = kTile.At(x % kTileSide, y % kTileSide);
  }
  for (const Pose& pose : poses) Place(scene, kWorkpiece, pose);
  return scene;
}

// The copies of the texture's parts lie in a grid of this many cells to a side, each a fraction of a pixel aside, with
// a rim of the part's own texture.
constexpr int64_t kPartCells = 4;
// Keeps the edge of the pasted square outside the area that the model covers, even after its
// position is rounded to whole pixels.
constexpr int64_t kPartRim = 3;
constexpr int kNoiseAmplitude = 6;  // greys to each side

// Where the look-alike models come from: parts of one texture, side by side, and a background of another, enlarged.
constexpr uint32_t kLookAlikeSeed = 1;
constexpr uint32_t kEnlargedSeed = 2;
constexpr double kEnlargement = 3;
// More than the 128 pixels of a part and its rim on both sides, 134, so that no two models share
// pixels of the texture.
constexpr int64_t kLookAlikeSpacing = 150;

uint32_t PartSeed(const FindCase& findCase, int64_t model) {
  // The added one keeps model 0 off seed 0, which is the backdrop's; otherwise its pattern would
  // also occur in the background.
  return findCase.hasLookAlikes ? kLookAlikeSeed : static_cast<uint32_t>(model + 1);
}

struct PartOrigin {
  double x = 0;
  double y = 0;
};

// Where model i's top-left pixel lies on its texture.
PartOrigin OriginOfPart(const FindCase& findCase, int64_t model) {
  if (!findCase.hasLookAlikes) return {0, 0};
  // Model 4, for example, starts at (600, 150).
  return {static_cast<double>(kLookAlikeSpacing * model), static_cast<double>(kLookAlikeSpacing * (model % 3))};
}

Picture RenderBackdrop(const FindCase& findCase) {
  if (!findCase.hasLookAlikes) return RenderBackground(findCase.side, findCase.side);
  Picture scene(findCase.side, findCase.side);
  for (int64_t y = 0; y < scene.height; ++y) {
    for (int64_t x = 0; x < scene.width; ++x) {
      const double grey =
          BackgroundGrey(static_cast<double>(x) / kEnlargement, static_cast<double>(y) / kEnlargement, kEnlargedSeed);
      // Clamped before the cast, as a grey outside 0..255 would wrap round to a wrong one.
      scene.At(x, y) = static_cast<uint8_t>(std::clamp<int64_t>(std::llround(grey), 0, 255));
    }
  }
  return scene;
}

// The part of model i's texture that it shows.
Picture RenderPart(const FindCase& findCase, int64_t model) {
  // Shows the part without noise, from the same seed and origin that RenderTextureScene uses for
  // its copy; the two must agree, or the model is not in the target.
  if (!findCase.hasLookAlikes)
    return RenderBackground(findCase.modelSide, findCase.modelSide, PartSeed(findCase, model));
  const PartOrigin origin = OriginOfPart(findCase, model);
  Picture part(findCase.modelSide, findCase.modelSide);
  for (int64_t y = 0; y < part.height; ++y) {
    for (int64_t x = 0; x < part.width; ++x) {
      const double grey = BackgroundGrey(static_cast<double>(x) + origin.x, static_cast<double>(y) + origin.y,
                                         PartSeed(findCase, model));
      part.At(x, y) = static_cast<uint8_t>(std::clamp<int64_t>(std::llround(grey), 0, 255));
    }
  }
  return part;
}

std::vector<Pose> PartPoses(const FindCase& findCase) {
  const int64_t cell = findCase.side / kPartCells;
  std::vector<Pose> poses;
  // The last models are the absent ones: 16 pooled with 4 absent give poses for models 0 to 11.
  // The grid has room for 16; index 16 would start a fifth row, below the target.
  for (int64_t index = 0; index < findCase.pooledModels - findCase.absentModels; ++index) {
    const double shift = 0.3 + 0.07 * static_cast<double>(index);
    // With cells of 512, index 5 lies in column 1 of row 1, at x = 512 + 170 and y = 512 + 256.
    // Its shift of 0.65 makes that (682.65, 767.35).
    const int64_t x = cell * (index % kPartCells) + cell / 3;
    const int64_t y = cell * (index / kPartCells) + cell / 2;
    poses.push_back({static_cast<double>(x) + shift, static_cast<double>(y) - shift});
  }
  return poses;
}

// Repeatable noise of the camera in -amplitude..amplitude.
int Noise(int64_t x, int64_t y) {
  // Depends on the pixel's place alone, so every run draws the same scene. The arithmetic is
  // unsigned because it is meant to wrap.
  uint64_t hash = static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15U + static_cast<uint64_t>(y) * 0xC2B2AE3D27D4EB4FU;
  hash = (hash ^ hash >> 31) * 0xBF58476D1CE4E5B9U;
  // The shift leaves 24 bits, which fit an int without a sign, so the remainder is 0..12 and the
  // result -6..6.
  return static_cast<int>(hash >> 40) % (2 * kNoiseAmplitude + 1) - kNoiseAmplitude;
}

// Model i is the part of its texture whose corner is the point OriginOfPart(i); its copy, with noise, lies at pose i on
// the backdrop: the texture of seed 0, or with look-alikes another texture enlarged.
Picture RenderTextureScene(const FindCase& findCase, const std::vector<Pose>& poses) {
  constexpr uint8_t kBeltGrey = 40;
  Picture scene = findCase.isOnPlainBelt ? Picture(findCase.side, findCase.side, kBeltGrey) : RenderBackdrop(findCase);
  // A pose names the middle of a part, which for 128 pixels is 63.5, between two pixels. Where x
  // equals pose.x, the texture is therefore read at 63.5 from the part's origin.
  const double centre = static_cast<double>(findCase.modelSide - 1) / 2;
  const int64_t reach = findCase.modelSide / 2 + kPartRim;
  for (int64_t index = 0; index < std::ssize(poses); ++index) {
    const Pose& pose = poses[index];
    const PartOrigin origin = OriginOfPart(findCase, index);
    // A pose at 170.3 with a reach of 67 is painted from pixel 103 to 236. Only the painted square
    // is in whole pixels; the fraction survives in the texture coordinates below.
    const auto first = [&](double at) { return std::llround(at) - reach; };
    for (int64_t y = first(pose.y); y < first(pose.y) + 2 * reach; ++y) {
      for (int64_t x = first(pose.x); x < first(pose.x) + 2 * reach; ++x) {
        const double grey =
            BackgroundGrey(static_cast<double>(x) - pose.x + centre + origin.x,
                           static_cast<double>(y) - pose.y + centre + origin.y, PartSeed(findCase, index));
        scene.At(x, y) = static_cast<uint8_t>(std::clamp<int64_t>(std::llround(grey) + Noise(x, y), 0, 255));
      }
    }
  }
  return scene;
}

// The caller must free the image. The picture's width serves as the line pitch too, since its rows
// follow one another without gaps.
KovId CopyToImage(const Picture& picture) {
  const KovId image = KovImageAlloc(picture.width, picture.height);
  KovImagePut(image, picture.pixels.data(), picture.width);
  return image;
}

// The model is cut from the middle of a 256 pixel sample, pixels 64 to 191. Their centre, 127.5,
// is where the workpiece is placed, so a drawn pose and a model's centre mean the same point.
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
  // Fills 64 pixels in each of the upper 64 rows, which is a quarter of the model's 128 x 128.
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

// All settings are made before KpatPreprocModel, which prepares the model for them.
KovId PrepareModel(const FindCase& findCase) {
  const KovId model = Teach(findCase.modelType);
  if (findCase.hasDontCare) IgnoreOneQuarter(model);
  if (findCase.occurrencesPerSide > 1) KpatSetNumber(model, K_EVERY);
  if (findCase.searchesFullCircle) SearchFullCircle(model);
  KpatPreprocModel(K_NULL, model, K_DEFAULT);
  return model;
}

KovId TeachPart(const FindCase& findCase, int64_t index) {
  const KovId sample = CopyToImage(RenderPart(findCase, index));
  const KovId model =
      KpatAllocModel(K_HOST_SYSTEM, sample, 0, 0, findCase.modelSide, findCase.modelSide, K_MODEL_CLASSIC, nullptr);
  KovImageFree(sample);
  // The default case makes no call at all, so that it measures what the library chooses by itself.
  if (findCase.pruning != K_DEFAULT) KpatSetSearchParameter(model, K_PARAM_PRUNING, findCase.pruning);
  // Asks for the size of the pool, not the number drawn: with 12 of 16 present the search still
  // wants 16.
  if (findCase.pooledModels > 1) KpatSetNumber(model, findCase.pooledModels);
  KpatPreprocModel(K_NULL, model, K_DEFAULT);
  return model;
}

std::vector<KovId> PrepareModels(const FindCase& findCase) {
  if (findCase.backdrop == Backdrop::kRendered) return {PrepareModel(findCase)};
  std::vector<KovId> models;
  for (int64_t index = 0; index < findCase.pooledModels; ++index) models.push_back(TeachPart(findCase, index));
  return models;
}

std::vector<Pose> FoundPoses(KovId result, bool hasAngles) {
  // A negative count becomes zero here; converted to a size it would be enormous.
  std::vector<Pose> poses(std::max<int64_t>(KpatGetNumber(result, nullptr), 0));
  if (poses.empty()) return poses;
  // Each call fetches one coordinate of all occurrences, so the buffer needs a place for every one
  // of them.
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

// The distance is measured along the straight line: 0.2 pixels off in both x and y is 0.28, too
// far for a tolerance of 0.25 but within 0.5.
bool AreAlike(const Pose& a, const Pose& b, double tolerance) {
  return std::hypot(a.x - b.x, a.y - b.y) <= tolerance && AngleDistance(a.angle, b.angle) <= kAngleAccuracy;
}

}  // namespace

std::span<const FindCase> FindCases() { return kCases; }

// Members are initialised in the order the class declares them, and each step reads earlier ones:
// the scene needs the poses, and the target needs the scene. Keep that order in the header. A
// wrapped target uses the pixels of scene_ in place, so scene_ must not be resized or replaced
// while target_ exists.
PreparedFind::PreparedFind(const FindCase& findCase)
    : hasAngles_(findCase.searchesFullCircle),
      tolerance_(findCase.backdrop == Backdrop::kTextureParts ? kNoisyPositionTolerance : kPositionTolerance),
      poses_(findCase.backdrop == Backdrop::kTextureParts ? PartPoses(findCase) : PosesOf(findCase)),
      scene_(findCase.backdrop == Backdrop::kTextureParts ? RenderTextureScene(findCase, poses_)
                                                          : RenderScene(findCase.side, poses_)),
      target_(findCase.isWrapped ? KovImageWrap(scene_.pixels.data(), scene_.width, scene_.height, scene_.width)
                                 : CopyToImage(scene_)),
      models_(PrepareModels(findCase)),
      result_(KpatAllocResult(K_HOST_SYSTEM, K_DEFAULT, nullptr)) {}

// The body runs before the members are destroyed, so a wrapped target is freed while its pixels
// still exist.
PreparedFind::~PreparedFind() {
  KpatFree(result_);
  for (const KovId model : models_) KpatFree(model);
  KovImageFree(target_);
}

void PreparedFind::Run() const {
  // Must come before the search: the pixels are the same in each run, and a repeated run could
  // otherwise profit from what an earlier one left cached.
  KovImageChanged(target_);
  if (models_.size() == 1) {
    KpatFindModel(target_, models_.front(), result_);
  } else {
    KpatFindMultipleModel(target_, models_.data(), &result_, std::ssize(models_), K_FIND_POOLED);
  }
}

bool PreparedFind::FoundThePoses() const {
  const std::vector<Pose> found = FoundPoses(result_, hasAngles_);
  // Equal counts and a match for each drawn pose rule out extra finds, because drawn poses lie
  // over 200 pixels apart and one found pose cannot match two of them.
  return found.size() == poses_.size() && std::ranges::all_of(poses_, [&](const Pose& drawn) {
           return std::ranges::any_of(found, [&](const Pose& pose) { return AreAlike(pose, drawn, tolerance_); });
         });
}

}  // namespace kov::test
