/*
 * Judges one window by searching twice for the model that was cut there: first around its own
 * centre in full detail, then coarsely over the area of its rivals. Both searches go through
 * FindBestTwo, which leaves its occurrences in the trial's shared result buffer before they are
 * read back. The second search overwrites the window, last level and number that the first one
 * used. The scores of a Uniqueness are then worked out from its positions alone, without the host.
 */
#include "engine/auto_model/window_trial.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "engine/model/search_settings.h"
#include "engine/objects/exported_calls.h"

namespace kov::pat {
namespace {

// Distances are in pixels of the reduced image.
constexpr int64_t kNearby = 10;
constexpr double kWeightLostPerSquarePixel = 0.005;
constexpr int64_t kOwnPlaceRadius = 30;
constexpr double kOwnPlaceTolerance = 0.5;
constexpr double kOwnPlaceScore = 70;

// Every rival counts, however weak, and none ends the search early.
constexpr double kTrialAcceptance = 1;
constexpr double kTrialCertainty = 100;
// Only the best two are read back.
constexpr int64_t kRivalsSought = 10;

// The found position is cut to whole pixels first: 60.9 against a centre of 50 is 10 away and
// still nearby.
PixelPoint Displacement(const Uniqueness& uniqueness) {
  return {std::abs(Truncate(uniqueness.best.x) - uniqueness.centre.x),
          std::abs(Truncate(uniqueness.best.y) - uniqueness.centre.y)};
}

// Occurrences further apart than kNearby count as two, as far as the model is that large.
double MarginPercentage(int64_t modelSide) {
  // A side of 40 gives 1000 / 40 = 25 percent, which is 10 pixels again. Sides up to 10 would give
  // 100 percent or more, so they take the default.
  const int64_t percentage = modelSide > kNearby ? 100 * kNearby / modelSide : kDefaultMarginPercent;
  return static_cast<double>(percentage);
}

// Near the left or top edge the square is shifted, not shrunk: centre (10, 50) and radius 30 give
// the corner (0, 20) and still 60 by 60.
PixelRect SquareRound(PixelPoint centre, int64_t radius) {
  return {std::max<int64_t>(centre.x - radius, 0), std::max<int64_t>(centre.y - radius, 0), 2 * radius, 2 * radius};
}

// Zeros stand for a second occurrence that is missing. Nothing if there is no first, or the search failed.
std::optional<std::array<TrialOccurrence, kTrialResultEntries>> FindBestTwo(const WindowTrial& trial) {
  KpatFindModel(trial.smoothed, trial.model, trial.result);
  // The error test comes first, so no count is asked for after a failed search.
  if (ErrorIsPending() || KpatGetNumber(trial.result, nullptr) < 1) return std::nullopt;

  const auto read = [&](int64_t type) {
    // Cleared beforehand, so an entry that the call does not write reads as 0.
    std::array<double, kTrialResultEntries> values{};
    KpatGetResult(trial.result, type, values.data());
    return values;
  };
  const auto x = read(K_RESULT_X);
  const auto y = read(K_RESULT_Y);
  const auto score = read(K_RESULT_SCORE);
  return {{{{x[0], y[0], score[0]}, {x[1], y[1], score[1]}}}};
}

}  // namespace

bool Uniqueness::BestIsNearby() const {
  const PixelPoint off = Displacement(*this);
  return off.x <= kNearby && off.y <= kNearby;
}

double Uniqueness::WeightedScore() const {
  const PixelPoint off = Displacement(*this);
  // An offset of (6, 8) gives 1 - 100 * 0.005 = 0.5, squared 0.25, so a lead of 40 counts as 10.
  // At (10, 10), the furthest that is still nearby, nothing is left.
  const double weight = 1 - static_cast<double>(off.x * off.x + off.y * off.y) * kWeightLostPerSquarePixel;
  return weight * weight * Lead();
}

void SetUpTrialModel(const WindowTrial& trial) {
  const KovId model = trial.model;
  // One occurrence will do for the smoothing test; MeasureUniqueness raises the number afterwards.
  KpatSetNumber(model, 1);
  KpatSetSpeed(model, K_SPEED_HASTY);
  KpatSetCertainty(model, kTrialCertainty);
  KpatSetAcceptance(model, kTrialAcceptance);
  KpatPreprocModel(K_NULL, model, K_DEFAULT);
  KpatSetSearchParameter(model, K_PARAM_MARGIN_X, MarginPercentage(trial.window.Area().width));
  KpatSetSearchParameter(model, K_PARAM_MARGIN_Y, MarginPercentage(trial.window.Area().height));
  KpatSetSearchParameter(model, K_PARAM_FIRST_LEVEL, K_DEFAULT);
  KpatSetSearchParameter(model, K_PARAM_LEVEL_STEP, 1);
}

bool SurvivesSmoothing(const WindowTrial& trial) {
  const KovId model = trial.model;
  // Level 0 is the finest, which the half-pixel tolerance below calls for.
  KpatSetSearchParameter(model, K_PARAM_LAST_LEVEL, 0);
  SetSearchWindow(model, SquareRound(trial.window.Centre(), kOwnPlaceRadius));
  const auto found = FindBestTwo(trial);
  if (!found) return false;

  const TrialOccurrence& best = found->front();
  return std::abs(best.x - InquireReal(model, K_INQUIRE_SOURCE_REFERENCE_X)) <= kOwnPlaceTolerance &&
         std::abs(best.y - InquireReal(model, K_INQUIRE_SOURCE_REFERENCE_Y)) <= kOwnPlaceTolerance &&
         best.score > kOwnPlaceScore;
}

std::optional<Uniqueness> MeasureUniqueness(const WindowTrial& trial) {
  const KovId model = trial.model;
  SetSearchWindow(model, trial.window.RivalArea());
  // Takes back the level 0 that SurvivesSmoothing set, which this coarse search does not need.
  KpatSetSearchParameter(model, K_PARAM_LAST_LEVEL, K_DEFAULT);
  KpatSetAccuracy(model, K_ACCURACY_COARSE);
  KpatSetNumber(model, kRivalsSought);
  const auto found = FindBestTwo(trial);
  if (!found) return std::nullopt;
  return Uniqueness{trial.window.Centre(), found->front(), found->back()};
}

}  // namespace kov::pat
