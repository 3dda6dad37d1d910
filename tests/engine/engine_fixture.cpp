/*
 * Lets the engine's tests build models, run searches and read occurrences without going through
 * the public calls. The wrappers own engine handles and report a failed status as a test failure,
 * so a test can chain them without checks of its own. Drawing and a slow, direct correlation
 * complete the set, giving scenes with known content and scores to hold the engine's against.
 */
#include "engine/engine_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/model/self_correlation.h"

namespace kov::test {

using namespace pat;

Picture ToPicture(const ImageView& view) {
  Picture picture(view.width, view.height);
  // Copied row by row, since the rows of a view may lie further apart than its width.
  for (int64_t y = 0; y < view.height; ++y) std::copy_n(view.Row(y), view.width, &picture.At(0, y));
  return picture;
}

Model::Model(const Picture& pattern) {
  // A constructor can't use the fatal assertions, so after a failure the test runs on with
  // whatever the handle holds.
  EXPECT_EQ(CreateModelData(ToImage(pattern), {0, 0, pattern.width, pattern.height}, handle_), Status::kOk);
}

Model::Model(const Picture& pattern, double angle, RotatedSize size) {
  // Marks every pixel as one that counts, so the turned model ignores nothing of the pattern
  // itself.
  const HostImage care = ToImage(Picture(pattern.width, pattern.height, kCare));
  const PixelRect whole = {0, 0, pattern.width, pattern.height};
  EXPECT_EQ(BuildRotatedModelData(ToImage(pattern), care, whole, angle, size, handle_), Status::kOk);
}

void Model::SetDontCare(PixelRect area) const {
  ModelPyramid& pyramid = *(*this)->pyramid;
  // The mask's storage has to exist before it is written. The area isn't clipped, so it must lie
  // within the model.
  ASSERT_EQ(AllocLevelAux(pyramid.levels[0]), Status::kOk);
  for (int64_t y = area.y; y < area.y + area.height; ++y) {
    std::fill_n(&pyramid.levels[0].CareMask().At(area.x, y), area.width, kDontCare);
  }
  // The coarser levels take their masks from the finest one. Without this they would go on
  // counting the ignored pixels.
  ASSERT_EQ(BuildModelPyramidLevels(pyramid, PyramidBuild::kCareMasks, 0), Status::kOk);
}

void Model::SetWindow(PixelRect window) const {
  SearchSettings& settings = (*this)->settings;
  settings.regionOffsetX = window.x;
  settings.regionOffsetY = window.y;
  settings.regionSizeX = window.width;
  settings.regionSizeY = window.height;
}

void Model::Preprocess() const {
  EvaluateModelShifts(**this, 1);
  (*this)->preprocessed = 1;
}

double Found::DistanceTo(Pose pose) const { return std::hypot(x - pose.x, y - pose.y); }

Result::Result(int64_t entries) { EXPECT_EQ(AllocResultRecord(entries, handle_), Status::kOk); }

std::vector<Found> Result::Occurrences() const {
  // The stored entries and the reported count are kept separately, so each reading checks that
  // they agree.
  EXPECT_EQ((*this)->occurrences.Count(), (*this)->foundCount);
  std::vector<Found> all;
  for (const OccurrenceRecord& entry : (*this)->occurrences)
    all.push_back({entry.x, entry.y, entry.score, entry.modelIndex});
  return all;
}

std::vector<Found> Find(KovId target, const Model& model, const Result& result, const FindOptions& options) {
  EXPECT_EQ(FindModelInImage(target, model, result, options), Status::kOk);
  return result.Occurrences();
}

std::vector<Found> Find(KovId target, const Model& model, const FindOptions& options) {
  // The temporary result may go at the end of this statement, because the occurrences are returned
  // as copies.
  return Find(target, model, Result(), options);
}

// The normalised correlation straight from its definition, for a pattern with its corner at (left,
// top). Pixels outside the scene count as 0, and the ignored rectangle is in pattern coordinates.
// Scene values 5 and 25 against pattern values 0 and 10 give 100 / sqrt(200 * 50) = 1, as gain and
// offset don't matter. Both sides must vary, since a flat one has no coefficient.
double BruteForceCoefficient(const Picture& scene, const Picture& pattern, int64_t left, int64_t top, int64_t step,
                             PixelRect ignored) {
  std::vector<std::pair<double, double>> pairs;
  double sceneMean = 0;
  double patternMean = 0;
  for (int64_t y = 0; y < pattern.height; y += step) {
    for (int64_t x = 0; x < pattern.width; x += step) {
      if (x >= ignored.x && x < ignored.x + ignored.width && y >= ignored.y && y < ignored.y + ignored.height) continue;
      const bool isInside = left + x >= 0 && left + x < scene.width && top + y >= 0 && top + y < scene.height;
      pairs.emplace_back(isInside ? scene.At(left + x, top + y) : 0, pattern.At(x, y));
      sceneMean += pairs.back().first;
      patternMean += pairs.back().second;
    }
  }
  sceneMean /= static_cast<double>(pairs.size());
  patternMean /= static_cast<double>(pairs.size());
  double covariance = 0;
  double sceneVariance = 0;
  double patternVariance = 0;
  for (const auto& [fromScene, fromPattern] : pairs) {
    covariance += (fromScene - sceneMean) * (fromPattern - patternMean);
    sceneVariance += (fromScene - sceneMean) * (fromScene - sceneMean);
    patternVariance += (fromPattern - patternMean) * (fromPattern - patternMean);
  }
  return covariance / std::sqrt(sceneVariance * patternVariance);
}

void Paste(Picture& scene, const Picture& pattern, int64_t left, int64_t top) {
  // Clips to the scene: with top at -3, copying starts at pattern row 3, which lands on scene row
  // 0. A pattern wholly outside changes nothing.
  for (int64_t y = std::max<int64_t>(-top, 0); y < std::min(pattern.height, scene.height - top); ++y) {
    for (int64_t x = std::max<int64_t>(-left, 0); x < std::min(pattern.width, scene.width - left); ++x) {
      scene.At(left + x, top + y) = pattern.At(x, y);
    }
  }
}

}  // namespace kov::test
