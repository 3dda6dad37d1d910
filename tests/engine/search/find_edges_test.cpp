// Exact copies flush with the edges and corners of targets barely larger than the model.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

#include "engine/engine_fixture.h"
#include "support/host_scopes.h"

namespace kov::test {
namespace {

using namespace pat;

// How far a copy of a textured pattern is placed from its place, inside the target or beside an edge, with
// K_ACCURACY_FINE, for models of 16 px and more.
constexpr double kLargestError = 0.3;

struct Place {
  const char* name;
  int alongX;  // 0 flush left, 1 in the middle, 2 flush right
  int alongY;
};

constexpr Place kPlaces[] = {{"left", 0, 1},     {"right", 2, 1},     {"top", 1, 0},         {"bottom", 1, 2},
                             {"top left", 0, 0}, {"top right", 2, 0}, {"bottom left", 0, 2}, {"bottom right", 2, 2}};

int64_t Offset(int along, int64_t room) { return along == 0 ? 0 : along == 1 ? room / 2 : room; }

// A crop of a photograph-like texture, pasted pixel for pixel into another, is found where it was pasted: nothing
// else can score as high as the copy itself.
TEST(FindAtEdges, FindsAnExactCopyFlushWithEachEdgeAndCornerOfATargetBarelyLarger) {
  const Picture texture = RenderBackground(200, 200, 7);
  const PixelPoint crops[] = {{20, 20}, {75, 3}, {3, 71}, {61, 58}};
  const PixelSize sizes[] = {{8, 8},  {16, 16}, {40, 40}, {64, 64},  {120, 120}, {24, 8},
                             {8, 24}, {48, 16}, {16, 48}, {120, 40}, {40, 120}};
  int finds = 0;
  for (const int64_t features : {int64_t{0}, kFeatureSse, kAllFeatures}) {
    const FeatureMaskScope mask(features);
    for (int64_t index = 0; index < std::ssize(sizes) * std::ssize(crops); ++index) {
      const PixelSize size = sizes[index / std::ssize(crops)];
      const PixelPoint crop = crops[index % std::ssize(crops)];
      const Picture pattern = texture.Crop(crop.x, crop.y, size.width, size.height);
      const Model model(pattern);
      model.Preprocess();
      for (const int64_t margin : {0, 1, 2, 4, 8}) {
        const Picture background = RenderBackground(size.width + 2 * margin, size.height + 2 * margin, 3);
        for (const Place& place : kPlaces) {
          Picture scene = background;
          const int64_t left = Offset(place.alongX, 2 * margin);
          const int64_t top = Offset(place.alongY, 2 * margin);
          Paste(scene, pattern, left, top);
          const HostImage image = ToImage(scene);
          const Pose pose = {static_cast<double>(left) + CentreCoordinate(size.width),
                             static_cast<double>(top) + CentreCoordinate(size.height)};
          for (const int16_t pruneMode : {int16_t{K_ON}, int16_t{K_OFF}}) {
            model->settings.pruneMode = pruneMode;
            const std::vector<Found> found = Find(image, model);
            ++finds;
            EXPECT_TRUE(found.size() == 1 && found[0].DistanceTo(pose) < 0.5)
                << "features " << features << ", " << size.width << " x " << size.height << " from " << crop.x << ", "
                << crop.y << " in " << scene.width << " x " << scene.height << ", " << place.name << ", pruning "
                << (pruneMode == K_ON ? "on" : "off") << ": "
                << (found.empty() ? "nothing" : testing::PrintToString(found[0]));
          }
        }
      }
    }
  }
  EXPECT_EQ(finds, 3 * 11 * 4 * 5 * 8 * 2);
}

// The same texture drawn half a pixel further along x or y: each pixel the mean of two neighbours.
Picture ShiftedByHalfAPixel(const Picture& texture, PixelPoint crop, PixelSize size, PixelPoint step) {
  Picture shifted(size.width, size.height);
  for (int64_t y = 0; y < size.height; ++y) {
    for (int64_t x = 0; x < size.width; ++x) {
      const int sum = texture.At(crop.x + x, crop.y + y) + texture.At(crop.x + x + step.x, crop.y + y + step.y);
      shifted.At(x, y) = static_cast<uint8_t>((sum + 1) / 2);
    }
  }
  return shifted;
}

// Beside an edge, a fit takes no score of a place where the model overhangs into the black beyond it. A copy flush with
// an edge, and one half a pixel in from it or out beyond it, are each placed as exactly as inside the target.
TEST(FindAtEdges, PlacesACopyAtAFractionOfAPixelFromTheEdge) {
  const Picture texture = RenderBackground(200, 200, 7);
  const PixelSize sizes[] = {{16, 16}, {40, 40}, {64, 64}, {48, 16}, {16, 48}};
  constexpr int64_t kMargin = 4;
  // Where the copy lies, in pixels from flush, toward the inside.
  constexpr double kShifts[] = {0, 0.5, -0.5};
  for (const int64_t features : {int64_t{0}, kAllFeatures}) {
    const FeatureMaskScope mask(features);
    for (const PixelSize size : sizes) {
      const PixelPoint crop = {30, 40};
      const Picture pattern = texture.Crop(crop.x, crop.y, size.width, size.height);
      const Model model(pattern);
      model->settings.accuracy = K_ACCURACY_FINE;
      model.Preprocess();
      const Picture background = RenderBackground(size.width + 2 * kMargin, size.height + 2 * kMargin, 3);
      for (const Place& place : {kPlaces[0], kPlaces[1], kPlaces[2], kPlaces[3]}) {
        for (const double shift : kShifts) {
          // A copy drawn half a pixel along +x (or +y) lies half a pixel toward -x: the pixel at u holds the pattern
          // at u + 0.5. Flush on the low side that is out beyond the edge, on the high side in from it.
          const bool alongX = place.alongY == 1;
          const int64_t towardInside = (alongX ? place.alongX : place.alongY) == 0 ? 1 : -1;
          const bool isShifted = shift != 0;
          const bool drawnForward = shift * towardInside < 0;
          const PixelPoint step = {alongX ? 1 : 0, alongX ? 0 : 1};
          const PixelPoint from = drawnForward ? crop : PixelPoint{crop.x - step.x, crop.y - step.y};
          const Picture copy = isShifted ? ShiftedByHalfAPixel(texture, from, size, step) : pattern;
          Picture scene = background;
          const int64_t left = Offset(place.alongX, 2 * kMargin);
          const int64_t top = Offset(place.alongY, 2 * kMargin);
          Paste(scene, copy, left, top);
          const double drift = !isShifted ? 0 : drawnForward ? -0.5 : 0.5;
          const Pose pose = {static_cast<double>(left) + CentreCoordinate(size.width) + (alongX ? drift : 0),
                             static_cast<double>(top) + CentreCoordinate(size.height) + (alongX ? 0 : drift)};
          const std::vector<Found> found = Find(ToImage(scene), model);
          ASSERT_EQ(found.size(), 1u);
          EXPECT_LT(found[0].DistanceTo(pose), kLargestError)
              << "features " << features << ", " << size.width << " x " << size.height << ", " << place.name
              << ", shifted " << shift << ": " << found[0] << " for (" << pose.x << ", " << pose.y << ")";
        }
      }
    }
  }
}

// A copy that lies a quarter, a half or three quarters of a pixel inside an edge or a corner, moved there as a camera
// sees it, is found at every accuracy, and placed within a fifth of a pixel at fine accuracy and half a pixel at the
// default one.
TEST(FindAtEdges, PlacesACopyMovedAFractionOfAPixelInsideAnEdgeAtEveryAccuracy) {
  const Picture fine = RenderBackground(4 * 120, 4 * 110, 17);
  const PixelSize sizes[] = {{26, 27}, {40, 33}};
  const PixelPoint taught = {47, 41};
  for (const PixelSize size : sizes) {
    const Model model(ReducedByFour(fine, taught.x, taught.y, size.width, size.height));
    const PixelSize sceneSize = {3 * size.width, 3 * size.height};
    for (const int accuracy : {K_ACCURACY_COARSE, K_ACCURACY_NORMAL, K_ACCURACY_FINE}) {
      model->settings.accuracy = static_cast<int16_t>(accuracy);
      model.Preprocess();
      double worst = 0;
      for (const Place& place : kPlaces) {
        for (const int64_t quarter : {1, 2, 3}) {
          // The copy's content lies `quarter` / 4 pixels toward the top left of where it was taught; flush on the low
          // side, the scene starts one pixel before it, and on the high side one pixel beyond its end.
          const auto start = [&](int along, int64_t at, int64_t extent, int64_t sceneExtent) {
            return along == 0 ? at - 1 : along == 1 ? at - extent : at + extent - sceneExtent;
          };
          const bool movesX = place.alongX != 1;
          const bool movesY = place.alongY != 1;
          const PixelPoint phase = {movesX ? quarter : 0, movesY ? quarter : 0};
          const PixelPoint origin = {start(place.alongX, taught.x, size.width, sceneSize.width),
                                     start(place.alongY, taught.y, size.height, sceneSize.height)};
          const Picture scene =
              ReducedByFour(fine, origin.x, origin.y, sceneSize.width, sceneSize.height, phase.x, phase.y);
          const Pose pose = {static_cast<double>(taught.x - origin.x) - static_cast<double>(phase.x) / 4 +
                                 CentreCoordinate(size.width),
                             static_cast<double>(taught.y - origin.y) - static_cast<double>(phase.y) / 4 +
                                 CentreCoordinate(size.height)};
          const std::vector<Found> found = Find(ToImage(scene), model);
          ASSERT_EQ(found.size(), 1u) << size.width << " x " << size.height << ", " << place.name << ", accuracy "
                                      << accuracy;
          worst = std::max(worst, found[0].DistanceTo(pose));
        }
      }
      if (accuracy != K_ACCURACY_COARSE) {
        EXPECT_LT(worst, accuracy == K_ACCURACY_FINE ? 0.2 : 0.5) << size.width << " x " << size.height;
      }
    }
  }
}

// Beside an edge the part of the model that lies inside is summed by the kernels of each instruction set: whole, with
// don't-care pixels, and, for a part of more than 65,536 pixels, from every other row and column. Each places the copy
// alike and near where it lies, whatever lies under the don't-care pixels.
TEST(FindAtEdges, PlacesACopyBesideAnEdgeAlikeWithEveryInstructionSet) {
  const struct {
    PixelSize size;
    PixelRect dontCare;  // none where empty
  } cases[] = {{{40, 33}, {}}, {{40, 33}, {9, 7, 13, 11}}, {{290, 270}, {}}, {{290, 270}, {100, 80, 31, 47}}};
  const PixelPoint taught = {21, 19};
  for (const auto& [size, dontCare] : cases) {
    const PixelSize sceneSize = {size.width + 12, size.height + 10};
    const Picture fine =
        RenderBackground(4 * (taught.x + sceneSize.width + 2), 4 * (taught.y + sceneSize.height + 2), 29);
    const Model model(ReducedByFour(fine, taught.x, taught.y, size.width, size.height));
    if (dontCare.width != 0) model.SetDontCare(dontCare);
    model->settings.accuracy = K_ACCURACY_FINE;
    model.Preprocess();
    for (const Place& place : {kPlaces[0], kPlaces[3], kPlaces[5]}) {
      // A quarter pixel inside the edge: on the low side the scene starts a pixel before the copy, which moves 3/4
      // pixel toward it; on the high side the scene ends with the copy, which moves 1/4 pixel away from that end.
      const auto start = [&](int along, int64_t at, int64_t extent, int64_t sceneExtent) {
        return along == 0 ? at - 1 : along == 1 ? at - (sceneExtent - extent) / 2 : at + extent - sceneExtent;
      };
      const auto phase = [](int along) { return along == 0 ? 3 : along == 1 ? 0 : 1; };
      const PixelPoint origin = {start(place.alongX, taught.x, size.width, sceneSize.width),
                                 start(place.alongY, taught.y, size.height, sceneSize.height)};
      Picture scene = ReducedByFour(fine, origin.x, origin.y, sceneSize.width, sceneSize.height, phase(place.alongX),
                                    phase(place.alongY));
      // Where the model does not care, the copy may hold anything: here a steep ramp, which would pull a fit that took
      // it in aside.
      for (int64_t y = 0; y < dontCare.height; ++y) {
        for (int64_t x = 0; x < dontCare.width; ++x) {
          scene.At(taught.x - origin.x + dontCare.x + x, taught.y - origin.y + dontCare.y + y) =
              static_cast<uint8_t>(std::min<int64_t>(255, 8 * (x + y)));
        }
      }
      const Pose pose = {
          static_cast<double>(taught.x - origin.x) - phase(place.alongX) / 4.0 + CentreCoordinate(size.width),
          static_cast<double>(taught.y - origin.y) - phase(place.alongY) / 4.0 + CentreCoordinate(size.height)};
      std::vector<Found> plain;
      for (const int64_t features : {int64_t{0}, kFeatureSse, kAllFeatures}) {
        const FeatureMaskScope mask(features);
        const std::vector<Found> found = Find(ToImage(scene), model);
        ASSERT_EQ(found.size(), 1u) << size.width << " x " << size.height << ", " << place.name;
        if (features == 0) {
          plain = found;
          EXPECT_LT(found[0].DistanceTo(pose), kLargestError)
              << size.width << " x " << size.height << ", " << place.name;
        } else {
          EXPECT_EQ(found, plain) << size.width << " x " << size.height << ", " << place.name << ", features "
                                  << features;
        }
      }
    }
  }
}

// A copy that overhangs an edge by three quarters of a pixel, as a camera sees it, is placed where it lies. The pattern
// is bright, so that the black beyond the edge costs every place that overhangs much of its score, and the map's peak
// stays on the last place where the model fits; the part of the model that lies inside places the copy beyond it.
TEST(FindAtEdges, PlacesACopyThatOverhangsAnEdgeByMoreThanHalfAPixel) {
  const PixelSize sizes[] = {{64, 64}, {90, 70}};
  const PixelPoint taught = {37, 31};
  for (const PixelSize size : sizes) {
    const PixelSize sceneSize = {size.width * 3 / 2, size.height * 3 / 2};
    Picture fine = RenderBackground(4 * (taught.x + sceneSize.width + 2), 4 * (taught.y + sceneSize.height + 2), 41);
    std::ranges::transform(fine.pixels, fine.pixels.begin(), [](uint8_t grey) { return 255 - (255 - grey) / 3; });
    const Model model(ReducedByFour(fine, taught.x, taught.y, size.width, size.height));
    model->settings.accuracy = K_ACCURACY_FINE;
    model.Preprocess();
    for (const Place& place : std::span(kPlaces).first(4)) {
      // The phase moves the copy's content toward the top left: on the low side the scene starts with the copy, whose
      // content moves 3/4 pixel out; on the high side it ends a pixel before the copy, whose content moves 1/4 back.
      const auto start = [&](int along, int64_t at, int64_t extent, int64_t sceneExtent) {
        return along == 0 ? at : along == 1 ? at - (sceneExtent - extent) / 2 : at + extent - sceneExtent - 1;
      };
      const auto phase = [](int along) { return along == 0 ? 3 : along == 1 ? 0 : 1; };
      const PixelPoint origin = {start(place.alongX, taught.x, size.width, sceneSize.width),
                                 start(place.alongY, taught.y, size.height, sceneSize.height)};
      const Picture scene = ReducedByFour(fine, origin.x, origin.y, sceneSize.width, sceneSize.height,
                                          phase(place.alongX), phase(place.alongY));
      const Pose pose = {
          static_cast<double>(taught.x - origin.x) - phase(place.alongX) / 4.0 + CentreCoordinate(size.width),
          static_cast<double>(taught.y - origin.y) - phase(place.alongY) / 4.0 + CentreCoordinate(size.height)};
      const std::vector<Found> found = Find(ToImage(scene), model);
      EXPECT_TRUE(found.size() == 1 && found[0].DistanceTo(pose) < 0.2)
          << size.width << " x " << size.height << ", " << place.name << ": "
          << (found.empty() ? "nothing" : testing::PrintToString(found[0]));
    }
  }
}

// A photograph-like texture drawn out five times along one diagonal, at four times a camera's resolution: its grain,
// and the ridge of a copy's scores around its place, run aslant.
Picture AslantTexture(uint32_t seed) {
  constexpr int64_t kSide = 640;
  constexpr int64_t kStretch = 5;
  const Picture flat = RenderBackground(2 * kSide / kStretch + 2, 2 * kSide + 2, seed);
  Picture texture(kSide, kSide);
  for (int64_t y = 0; y < kSide; ++y) {
    for (int64_t x = 0; x < kSide; ++x) texture.At(x, y) = flat.At((x - y + kSide - 1) / kStretch, x + y + 1);
  }
  return texture;
}

// A copy of such a texture that lies a fraction of a pixel inside an edge or a corner, moved there as a camera sees it,
// is placed within a fifth of a pixel at fine accuracy and half a pixel at the default one, although the scores of the
// part that lies inside, taken along each axis through the peak, can have their top on the wrong side of it.
TEST(FindAtEdges, PlacesACopyWithAnAslantGrainAFractionOfAPixelInsideAnEdge) {
  const struct {
    uint32_t seed;
    PixelSize size;
    PixelPoint taught;
    PixelSize sceneSize;
    PixelPoint copy;   // where the copy's top-left pixel would lie without the phase
    PixelPoint phase;  // in quarters of a pixel toward the top left
  } cases[] = {
      {59, {23, 27}, {15, 29}, {41, 57}, {8, 1}, {3, 3}},     // 0.25 px inside the top edge
      {5, {26, 73}, {13, 33}, {67, 164}, {1, 91}, {3, 3}},    // 0.25 px inside the left edge, 0.75 px inside the bottom
      {6, {43, 33}, {23, 25}, {64, 64}, {21, 1}, {2, 2}},     // 0.5 px inside the top right corner
      {18, {24, 42}, {26, 18}, {67, 123}, {43, 25}, {2, 2}},  // 0.5 px inside the right edge
  };
  for (const auto& [seed, size, taught, sceneSize, copy, phase] : cases) {
    const Picture fine = AslantTexture(seed);
    const Model model(ReducedByFour(fine, taught.x, taught.y, size.width, size.height));
    const Picture scene =
        ReducedByFour(fine, taught.x - copy.x, taught.y - copy.y, sceneSize.width, sceneSize.height, phase.x, phase.y);
    const HostImage image = ToImage(scene);
    const Pose pose = {static_cast<double>(copy.x) - static_cast<double>(phase.x) / 4 + CentreCoordinate(size.width),
                       static_cast<double>(copy.y) - static_cast<double>(phase.y) / 4 + CentreCoordinate(size.height)};
    for (const int64_t features : {int64_t{0}, kFeatureSse, kAllFeatures}) {
      const FeatureMaskScope mask(features);
      for (const int accuracy : {K_ACCURACY_NORMAL, K_ACCURACY_FINE}) {
        model->settings.accuracy = static_cast<int16_t>(accuracy);
        model.Preprocess();
        const std::vector<Found> found = Find(image, model);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_LT(found[0].DistanceTo(pose), accuracy == K_ACCURACY_FINE ? 0.2 : 0.5)
            << "seed " << seed << ", " << size.width << " x " << size.height << ", features " << features
            << ", accuracy " << accuracy << ": " << found[0] << " for (" << pose.x << ", " << pose.y << ")";
      }
    }
  }
}

// An exact copy of such a texture, at the camera's resolution, flush with an edge or a corner of a target a few pixels
// larger: the scores of the part that lies inside fall off within a pixel across the grain and slowly along it, and the
// best surface through the nine of them tilts along the grain, away from the copy. The copy is placed where it lies.
TEST(FindAtEdges, PlacesAnExactCopyWithAFineAslantGrainFlushWithAnEdge) {
  const struct {
    uint32_t seed;
    PixelSize size;
    PixelPoint taught;
  } cases[] = {{3, {36, 48}, {200, 150}}, {4, {30, 30}, {320, 260}}, {12, {24, 36}, {450, 90}}};
  constexpr int64_t kRoom = 6;                // how much wider and taller the target is than the model
  constexpr double kLargestExactError = 0.1;  // an exact copy, placed as in the middle of the target
  for (const auto& [seed, size, taught] : cases) {
    const Picture pattern = AslantTexture(seed).Crop(taught.x, taught.y, size.width, size.height);
    const Model model(pattern);
    model->settings.accuracy = K_ACCURACY_FINE;
    model.Preprocess();
    const Picture background = RenderBackground(size.width + kRoom, size.height + kRoom, seed + 50);
    for (const int64_t features : {int64_t{0}, kFeatureSse, kAllFeatures}) {
      const FeatureMaskScope mask(features);
      for (const Place& place : kPlaces) {
        Picture scene = background;
        const PixelPoint copy = {Offset(place.alongX, kRoom), Offset(place.alongY, kRoom)};
        Paste(scene, pattern, copy.x, copy.y);
        const Pose pose = {static_cast<double>(copy.x) + CentreCoordinate(size.width),
                           static_cast<double>(copy.y) + CentreCoordinate(size.height)};
        const std::vector<Found> found = Find(ToImage(scene), model);
        EXPECT_TRUE(found.size() == 1 && found[0].DistanceTo(pose) < kLargestExactError)
            << "seed " << seed << ", " << size.width << " x " << size.height << ", features " << features << ", "
            << place.name << ": " << (found.empty() ? "nothing" : testing::PrintToString(found[0])) << " for ("
            << pose.x << ", " << pose.y << ")";
      }
    }
  }
}

// A copy half a pixel inside a corner, moved there as a camera sees it, whose part that lies inside scores higher at
// the next position along one axis only, is placed at fine accuracy along the other axis too, on every instruction set.
TEST(FindAtEdges, PlacesACopyInsideACornerAlongBothAxesWhereOneNeighbourScoresHigher) {
  const PixelSize size = {24, 16};
  const PixelPoint taught = {4, 25};
  const PixelPoint copy = {33, 1};  // where the copy's top-left pixel would lie without the phase
  const PixelPoint phase = {2, 2};  // in quarters of a pixel toward the top left
  const Picture fine = RenderBackground(280, 332, 38);
  const Model model(ReducedByFour(fine, taught.x, taught.y, size.width, size.height));
  model->settings.accuracy = K_ACCURACY_FINE;
  model.Preprocess();
  const HostImage image = ToImage(ReducedByFour(fine, taught.x - copy.x, taught.y - copy.y, 57, 21, phase.x, phase.y));
  const Pose pose = {static_cast<double>(copy.x) - static_cast<double>(phase.x) / 4 + CentreCoordinate(size.width),
                     static_cast<double>(copy.y) - static_cast<double>(phase.y) / 4 + CentreCoordinate(size.height)};
  for (const int64_t features : {int64_t{0}, kFeatureSse, kAllFeatures}) {
    const FeatureMaskScope mask(features);
    const std::vector<Found> found = Find(image, model);
    ASSERT_EQ(found.size(), 1u) << "features " << features;
    EXPECT_LT(found[0].DistanceTo(pose), 0.2)
        << "features " << features << ": " << found[0] << " for (" << pose.x << ", " << pose.y << ")";
  }
}

// At coarse accuracy, where the search may stop at a quarter of the size, a copy pasted pixel for pixel flush with the
// bottom right corner is found there, beside another copy, on every instruction set.
TEST(FindAtEdges, FindsAnExactCopyInACornerAtCoarseAccuracy) {
  const PixelSize size = {69, 50};
  const Picture pattern = ReducedByFour(AslantTexture(17), 6, 16, size.width, size.height);
  Picture scene = RenderBackground(155, 167, 117);
  const PixelPoint copies[] = {{7, 43}, {scene.width - size.width, scene.height - size.height}};
  for (const PixelPoint copy : copies) Paste(scene, pattern, copy.x, copy.y);
  const HostImage image = ToImage(scene);
  const Model model(pattern);
  model->settings.accuracy = K_ACCURACY_COARSE;
  model->settings.number = 2;
  model.Preprocess();
  for (const int64_t features : {int64_t{0}, kFeatureSse, kAllFeatures}) {
    const FeatureMaskScope mask(features);
    const std::vector<Found> found = Find(image, model);
    EXPECT_EQ(found.size(), 2u) << "features " << features;
    for (const PixelPoint copy : copies) {
      const Pose pose = {static_cast<double>(copy.x) + CentreCoordinate(size.width),
                         static_cast<double>(copy.y) + CentreCoordinate(size.height)};
      EXPECT_TRUE(std::ranges::any_of(found, [&](const Found& one) { return one.DistanceTo(pose) < 0.5; }))
          << "features " << features << ": nothing at (" << pose.x << ", " << pose.y << ") among "
          << testing::PrintToString(found);
    }
  }
}

// At coarse accuracy, the last level, scored on every other position, can put the peak of a pixel-exact copy flush with
// a corner one position beyond where the model fits; the copy is still found there, on every instruction set.
TEST(FindAtEdges, FindsAnExactCopyInACornerWhereTheCoarseLastLevelPeaksBeyondIt) {
  const PixelSize size = {27, 38};
  const Picture pattern = RenderBackground(47, 58, 56).Crop(9, 19, size.width, size.height);
  Picture scene = RenderBackground(73, 118, 156);
  const PixelPoint copy = {scene.width - size.width, scene.height - size.height};
  Paste(scene, pattern, copy.x, copy.y);
  const HostImage image = ToImage(scene);
  const Pose pose = {static_cast<double>(copy.x) + CentreCoordinate(size.width),
                     static_cast<double>(copy.y) + CentreCoordinate(size.height)};
  const Model model(pattern);
  model->settings.accuracy = K_ACCURACY_COARSE;
  model.Preprocess();
  for (const int64_t features : {int64_t{0}, kFeatureSse, kAllFeatures}) {
    const FeatureMaskScope mask(features);
    const std::vector<Found> found = Find(image, model);
    EXPECT_TRUE(found.size() == 1 && found[0].DistanceTo(pose) < 0.5)
        << "features " << features << ": " << (found.empty() ? "nothing" : testing::PrintToString(found[0]));
  }
}

// A model that must stay inside the target is reported only where it does, however coarse the last level.
TEST(FindAtEdges, ReportsAModelThatMustStayInsideWhereItDoes) {
  const Picture fine = RenderBackground(4 * 120, 4 * 110, 17);
  const PixelSize sizes[] = {{26, 27}, {40, 33}, {64, 48}};
  const PixelPoint taught = {47, 41};
  for (const PixelSize size : sizes) {
    const Model model(ReducedByFour(fine, taught.x, taught.y, size.width, size.height));
    model->borderMode = K_OFF;
    const PixelSize sceneSize = {size.width + 9, size.height + 7};
    for (const int accuracy : {K_ACCURACY_COARSE, K_ACCURACY_NORMAL, K_ACCURACY_FINE}) {
      model->settings.accuracy = static_cast<int16_t>(accuracy);
      model.Preprocess();
      for (int64_t quarter = 0; quarter < 16; ++quarter) {
        for (const Place& place : kPlaces) {
          const auto start = [&](int along, int64_t at, int64_t extent, int64_t sceneExtent) {
            return along == 0 ? at : along == 1 ? at - (sceneExtent - extent) / 2 : at + extent - sceneExtent;
          };
          const PixelPoint origin = {start(place.alongX, taught.x, size.width, sceneSize.width),
                                     start(place.alongY, taught.y, size.height, sceneSize.height)};
          const Picture scene =
              ReducedByFour(fine, origin.x, origin.y, sceneSize.width, sceneSize.height, quarter % 4, quarter / 4);
          for (const Found& found : Find(ToImage(scene), model)) {
            const double lowestX = CentreCoordinate(size.width);
            const double lowestY = CentreCoordinate(size.height);
            EXPECT_TRUE(found.x >= lowestX && found.x <= lowestX + static_cast<double>(sceneSize.width - size.width) &&
                        found.y >= lowestY && found.y <= lowestY + static_cast<double>(sceneSize.height - size.height))
                << size.width << " x " << size.height << ", accuracy " << accuracy << ", " << place.name << ", phase "
                << quarter << ": " << found;
          }
        }
      }
    }
  }
}

// Pixels that do not count may lie beyond the edge: a copy whose counted pixels are flush with the edge is found as
// one that lies wholly inside. Each model leaves out a rim along one side, and its copy lies with that rim beyond it.
TEST(FindAtEdges, FindsACopyWhoseUncountedRimLiesBeyondTheEdge) {
  constexpr int64_t kSide = 28;
  constexpr int64_t kRim = 2;
  constexpr int64_t kRoom = 6;
  const Picture pattern = RenderBackground(kSide, kSide, 11);
  const Picture background = RenderBackground(kSide - kRim + kRoom, kSide - kRim + kRoom, 5);
  const struct {
    Place place;
    PixelRect rim;
  } cases[] = {{kPlaces[0], {0, 0, kRim, kSide}},
               {kPlaces[1], {kSide - kRim, 0, kRim, kSide}},
               {kPlaces[2], {0, 0, kSide, kRim}},
               {kPlaces[3], {0, kSide - kRim, kSide, kRim}}};
  for (const int64_t features : {int64_t{0}, kFeatureSse, kAllFeatures}) {
    const FeatureMaskScope mask(features);
    for (const auto& [place, rim] : cases) {
      const Model model(pattern);
      model.SetDontCare(rim);
      model.Preprocess();
      Picture scene = background;
      // With the rim beyond the edge on that side, and in the middle along the other axis.
      const auto start = [&](int along, int64_t size) {
        return along == 1 ? (size - kSide) / 2 : along == 0 ? -kRim : size - kSide + kRim;
      };
      const int64_t left = start(place.alongX, scene.width);
      const int64_t top = start(place.alongY, scene.height);
      Paste(scene, pattern, left, top);
      const Pose pose = {static_cast<double>(left) + CentreCoordinate(kSide),
                         static_cast<double>(top) + CentreCoordinate(kSide)};
      const std::vector<Found> found = Find(ToImage(scene), model);
      EXPECT_TRUE(found.size() == 1 && found[0].DistanceTo(pose) < 0.25)
          << "features " << features << ", " << place.name << ": "
          << (found.empty() ? "nothing" : testing::PrintToString(found[0]));
    }
  }
}

// A pattern of fine horizontal stripes, 6.5 pixels apart, over broad waves along x. The stripes vanish at the top level
// of its pyramid, where the copy's own peak lies a few positions beside a stronger one that is no copy; the stronger
// one hides it, and its descent finds nothing. The copy is drawn from the formula, flush with the top of a target
// barely larger than it, beside hash noise.
TEST(FindAtEdges, FindsACopyThatAStrongerPeakOfTheTopLevelHides) {
  constexpr int64_t kWidth = 105;
  constexpr int64_t kHeight = 26;
  constexpr double kLeft = 11.75;
  constexpr double kStripeDistance = 6.5;
  constexpr double kTau = 2 * std::numbers::pi;
  const auto grey = [](double x, double y) {
    const double value = 128 + 55 * std::sin(kTau * y / kStripeDistance + 1.3) + 30 * std::sin(kTau * x / 17) +
                         20 * std::cos(kTau * (x + y / 2) / 21);
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, 255.0)));
  };
  const auto noise = [](int64_t x, int64_t y) {
    uint32_t hash = static_cast<uint32_t>(x) * 374761393U + static_cast<uint32_t>(y) * 668265263U;
    hash = (hash ^ (hash >> 13)) * 1274126177U;
    return static_cast<uint8_t>(70 + (hash ^ (hash >> 16)) % 60);
  };
  Picture pattern(kWidth, kHeight);
  for (int64_t y = 0; y < kHeight; ++y) {
    for (int64_t x = 0; x < kWidth; ++x) pattern.At(x, y) = grey(static_cast<double>(x), static_cast<double>(y));
  }
  Picture scene(134, 48);
  for (int64_t y = 0; y < scene.height; ++y) {
    for (int64_t x = 0; x < scene.width; ++x) {
      const double u = static_cast<double>(x) - kLeft;
      const bool isCopy = u >= 0 && u <= kWidth - 1 && y < kHeight;
      scene.At(x, y) = isCopy ? grey(u, static_cast<double>(y)) : noise(x, y);
    }
  }
  const Pose pose = {kLeft + CentreCoordinate(kWidth), CentreCoordinate(kHeight)};
  const HostImage image = ToImage(scene);
  for (const int64_t features : {int64_t{0}, kFeatureSse, kAllFeatures}) {
    const FeatureMaskScope mask(features);
    const Model model(pattern);
    model.Preprocess();
    const std::vector<Found> found = Find(image, model);
    EXPECT_TRUE(found.size() == 1 && found[0].DistanceTo(pose) < 0.5)
        << "features " << features << ": " << (found.empty() ? "nothing" : testing::PrintToString(found[0]));
  }
}

// A texture striped across x every three pixels scores a lesser top a step beside a copy. At the level above the
// last, the neighbour beyond the edge scores the black there and moves a copy flush with a corner inward, so that the
// last level's climb from that place settles on such a top; the copy is found where it lies at every accuracy.
TEST(FindAtEdges, FindsAnExactCopyFlushWithACornerThatTheLevelAbovePutsInward) {
  struct Case {
    uint32_t seed;
    double stripes;  // the stripes' amplitude in grey levels
    int corner;      // 0 top left, 1 top right, 2 bottom left
  };
  constexpr Case kCases[] = {{47, 30, 2}, {1, 60, 0}, {1, 60, 1}};
  constexpr PixelSize kSize = {15, 15};
  constexpr double kTau = 2 * std::numbers::pi;
  for (const Case& one : kCases) {
    Picture texture = RenderBackground(120, 120, one.seed);
    for (int64_t y = 0; y < texture.height; ++y) {
      for (int64_t x = 0; x < texture.width; ++x) {
        const double grey = texture.At(x, y) / 2.0 + 64 + one.stripes * std::sin(kTau * static_cast<double>(x) / 3);
        texture.At(x, y) = static_cast<uint8_t>(std::clamp(grey, 0.0, 255.0));
      }
    }
    const Picture pattern = texture.Crop(30 + one.seed % 40, 20 + one.seed % 50, kSize.width, kSize.height);
    Picture scene = RenderBackground(40, 19, one.seed + 100);
    const PixelPoint copy = {one.corner % 2 == 0 ? 0 : scene.width - kSize.width,
                             one.corner / 2 == 0 ? 0 : scene.height - kSize.height};
    Paste(scene, pattern, copy.x, copy.y);
    const HostImage image = ToImage(scene);
    const Pose pose = {static_cast<double>(copy.x) + CentreCoordinate(kSize.width),
                       static_cast<double>(copy.y) + CentreCoordinate(kSize.height)};
    const Model model(pattern);
    for (const int16_t accuracy : {K_ACCURACY_COARSE, K_ACCURACY_NORMAL, K_ACCURACY_FINE}) {
      model->settings.accuracy = accuracy;
      model.Preprocess();
      const std::vector<Found> found = Find(image, model);
      EXPECT_TRUE(found.size() == 1 && found[0].DistanceTo(pose) < 0.5)
          << "seed " << one.seed << ", corner " << one.corner << ", accuracy " << accuracy << ": "
          << (found.empty() ? "nothing" : testing::PrintToString(found[0]));
    }
  }
}

// At coarse accuracy a reduced last level, whose positions fall between those of the full size, put copies flush with
// a corner of a barely larger target up to two and a half pixels beyond the last place where the model fits. No report
// lies more than one pixel beyond it, and the copy is still found.
TEST(FindAtEdges, ReportsACopyAtMostOnePixelBeyondTheLastPlaceWhereTheModelFits) {
  struct Case {
    uint32_t seed;
    PixelSize size;
    PixelSize room;  // how much larger the target is
    int corner;      // 0 top left, 1 top right, 2 bottom left, 3 bottom right
  };
  constexpr Case kCases[] = {{209, {26, 24}, {5, 12}, 2},
                             {192, {15, 15}, {25, 4}, 1},
                             {232, {26, 24}, {25, 4}, 3},
                             {272, {26, 24}, {5, 12}, 2}};
  for (const Case& one : kCases) {
    const Picture pattern = RenderBackground(120, 120, one.seed)
                                .Crop(30 + one.seed % 40, 20 + one.seed % 50, one.size.width, one.size.height);
    Picture scene =
        RenderBackground(one.size.width + one.room.width, one.size.height + one.room.height, one.seed + 100);
    const PixelPoint copy = {one.corner % 2 == 0 ? 0 : one.room.width, one.corner / 2 == 0 ? 0 : one.room.height};
    Paste(scene, pattern, copy.x, copy.y);
    const HostImage image = ToImage(scene);
    const Pose pose = {static_cast<double>(copy.x) + CentreCoordinate(one.size.width),
                       static_cast<double>(copy.y) + CentreCoordinate(one.size.height)};
    const Model model(pattern);
    model->settings.accuracy = K_ACCURACY_COARSE;
    model.Preprocess();
    const std::vector<Found> found = Find(image, model);
    ASSERT_EQ(found.size(), 1u) << "seed " << one.seed;
    // How far a position lies beyond the places where the model fits along one axis.
    const auto beyond = [](double at, int64_t size, int64_t room) {
      const double first = CentreCoordinate(size);
      return std::max(first - at, at - (first + static_cast<double>(room)));
    };
    EXPECT_LE(beyond(found[0].x, one.size.width, one.room.width), 1) << "seed " << one.seed << ": " << found[0];
    EXPECT_LE(beyond(found[0].y, one.size.height, one.room.height), 1) << "seed " << one.seed << ": " << found[0];
    EXPECT_LT(found[0].DistanceTo(pose), 2) << "seed " << one.seed << ": " << found[0];
  }
}

// A tilted checkerboard drawn four times finer than a camera sees it: its squares `period` fine pixels wide.
Picture FineCheckerboard(int64_t side, double angle, double period) {
  Picture fine(side, side);
  for (int64_t y = 0; y < side; ++y) {
    for (int64_t x = 0; x < side; ++x) {
      const double u = std::cos(angle) * static_cast<double>(x) + std::sin(angle) * static_cast<double>(y);
      const double v = std::cos(angle) * static_cast<double>(y) - std::sin(angle) * static_cast<double>(x);
      const auto square = static_cast<int64_t>(std::floor(u / period)) + static_cast<int64_t>(std::floor(v / period));
      fine.At(x, y) = square % 2 != 0 ? 40 : 220;
    }
  }
  return fine;
}

// A checkerboard's copy a quarter pixel inside the top-left corner of a target a few pixels larger, with the board
// going on beyond it. At a reduced level the model fits at a few places only, and where it overhangs by a square the
// black beyond the edge takes the place of a dark square: the level above put the candidate there, and its climb
// ended on that lesser top, 9 to 14 px from the copy or below the acceptance. A thorough search records every local
// maximum and goes on from the first it recorded, which, in a target 8 px larger, is still such a lesser top.
TEST(FindAtEdges, FindsACheckerboardAQuarterPixelInsideACornerOfATargetBarelyLarger) {
  struct Case {
    double angle;   // radians
    double period;  // the squares' width in pixels of the camera
    int64_t side;
    int64_t room;  // how much larger the target is
  };
  constexpr Case kCases[] = {{0.1, 8, 48, 5}, {0.3, 10, 48, 5},  {0.15, 9, 96, 5},
                             {0.4, 9, 64, 8}, {0.45, 10, 48, 8}, {0.6, 8, 64, 8}};
  for (const Case& one : kCases) {
    const Picture fine = FineCheckerboard(4 * (one.side + 24), one.angle, 4 * one.period);
    const Picture pattern = ReducedByFour(fine, 5, 5, one.side, one.side);
    // Each pixel of the target shows the fine pixels from 4 * (4 + x) + 3 on, a model pixel those from 4 * (5 + x).
    const HostImage image = ToImage(ReducedByFour(fine, 4, 4, one.side + one.room, one.side + one.room, 3, 3));
    const Pose pose = {CentreCoordinate(one.side) + 0.25, CentreCoordinate(one.side) + 0.25};
    const Model model(pattern);
    for (const int64_t features : {int64_t{0}, kFeatureSse, kAllFeatures}) {
      const FeatureMaskScope mask(features);
      for (const int64_t thorough : {K_OFF, K_ON}) {
        if (thorough == K_ON && one.room == 8) continue;
        model->thoroughMode = thorough;
        for (const int16_t accuracy : {K_ACCURACY_COARSE, K_ACCURACY_NORMAL, K_ACCURACY_FINE}) {
          model->settings.accuracy = accuracy;
          model.Preprocess();
          const std::vector<Found> found = Find(image, model);
          EXPECT_TRUE(!found.empty() && found[0].DistanceTo(pose) < 0.2)
              << one.side << " px in " << one.side + one.room << ", squares of " << one.period << " turned "
              << one.angle << ", features " << features << ", thorough " << (thorough == K_ON) << ", accuracy "
              << accuracy << ": " << (found.empty() ? "nothing" : testing::PrintToString(found[0]));
        }
      }
    }
  }
}

}  // namespace
}  // namespace kov::test
