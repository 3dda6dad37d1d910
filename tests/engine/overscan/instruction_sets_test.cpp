// An overscan model's search over angles finds the same on every instruction set as on the plain one.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "support/angle_fixture.h"

namespace kov::test {
namespace {

// A texture under stripes about two top-level pixels apart, turned with it. Where a turned copy of the model lies
// right over the pattern, the coarsest scores one stripe above it are zero, and a pruned score map would skip its
// best place.
struct StripedPattern {
  Workpiece texture{.width = 320, .height = 320, .seed = 546, .grain = 7};
  double weight = 0.45;
  double amplitude = 43;
  double period = 18;

  Picture Render(const Pose& pose) const {
    Picture scene(200, 160);
    Place(scene, texture, pose, {weight, 128 * (1 - weight)});
    const double cosine = std::cos(pose.angle * std::numbers::pi / 180);
    const double sine = std::sin(pose.angle * std::numbers::pi / 180);
    for (int64_t y = 0; y < scene.height; ++y) {
      for (int64_t x = 0; x < scene.width; ++x) {
        const double u = (x - pose.x) * cosine - (y - pose.y) * sine;
        const double v = (x - pose.x) * sine + (y - pose.y) * cosine;
        const double grey = scene.At(x, y) + amplitude * std::sin(2 * std::numbers::pi * v / period - 0.03 * u);
        scene.At(x, y) = static_cast<uint8_t>(std::clamp(std::lround(grey), 0L, 255L));
      }
    }
    return scene;
  }
};

// What differs between the paths is the last unit of some scores, which moves a sub-pixel fit by far less than this.
constexpr double kSameResult = 1e-3;

void ExpectSame(const std::vector<Occurrence>& found, const std::vector<Occurrence>& plain) {
  ASSERT_EQ(found.size(), plain.size());
  for (size_t index = 0; index < found.size(); ++index) {
    EXPECT_NEAR(found[index].x, plain[index].x, kSameResult);
    EXPECT_NEAR(found[index].y, plain[index].y, kSameResult);
    EXPECT_NEAR(found[index].score, plain[index].score, kSameResult);
    EXPECT_LE(AngleDistance(found[index].angle, plain[index].angle), kSameResult);
  }
}

class OverscanInstructionSetTest : public ApiTest {
 protected:
  static constexpr PixelRect kArea = {56, 52, 48, 48};
  static constexpr Pose kCentre = {kArea.x + 23.5, kArea.y + 23.5, 0};

  // Taught, preprocessed and searched as on a processor that has no more than the given features.
  static std::vector<std::vector<Occurrence>> FindAll(int64_t features) {
    const FeatureMaskScope cap(features);
    const HostImage upright = ToImage(kPattern.Render(kCentre));
    const Model model = Teach(upright, kArea, K_MODEL_OVERSCAN);
    KpatSetAngle(model, K_ANGLE_SWITCH, K_ON);
    KpatPreprocModel(K_NULL, model, K_DEFAULT);
    EXPECT_TRUE(CallSucceeded());
    std::vector<std::vector<Occurrence>> found;
    for (const int64_t width : kWidths)
      found.push_back(Find(ToImage(ToPicture(upright).Crop(0, 0, width, 160)), model));
    for (const double turn : kTurns)
      found.push_back(Find(ToImage(kPattern.Render({kCentre.x, kCentre.y, turn})), model));
    return found;
  }

  // The narrowest crop ends one pixel after the model's rectangle.
  static constexpr int64_t kWidths[] = {105, 112, 128, 144, 160, 176, 200};
  static constexpr double kTurns[] = {0, 2.5, 5, 47.3, 90, 181, 272.8, 357.5};
  static constexpr StripedPattern kPattern{};
};

TEST_F(OverscanInstructionSetTest, FindsWhatThePlainPathFindsInEveryWidthAndTurn) {
  for (const int64_t workers : {1, 4}) {
    const WorkerCountScope count(workers);
    const std::vector<std::vector<Occurrence>> plain = FindAll(0);
    for (size_t width = 0; width < std::size(kWidths); ++width) {
      EXPECT_TRUE(AreAtPoses(plain[width], {kCentre}, {.pixels = 0.05, .degrees = 0.05})) << kWidths[width];
    }
    for (const int64_t features : {kFeatureSse, kAllFeatures}) {
      const std::vector<std::vector<Occurrence>> found = FindAll(features);
      for (size_t index = 0; index < plain.size(); ++index) {
        SCOPED_TRACE(
            testing::Message() << "features " << features << ", workers " << workers << ", "
                               << (index < std::size(kWidths) ? "width " : "turn ")
                               << (index < std::size(kWidths) ? kWidths[index] : kTurns[index - std::size(kWidths)]));
        ExpectSame(found[index], plain[index]);
      }
    }
  }
}

}  // namespace
}  // namespace kov::test
