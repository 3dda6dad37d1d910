/*
 * Finds a turned pattern in two stages. All coarse sub-models search the image together, and each
 * candidate is then refined among the fine angles, either in the image itself or in a copy turned
 * towards the fine centre. The poses are moved from the model's centre to its reference point
 * before the range, the window and the final acceptance are applied. The internal result and the
 * rotation buffer belong to the model and are written during a find, although the model is passed
 * as const.
 */
#include "engine/overscan/overscan_search.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "engine/model/warper.h"
#include "engine/objects/error_reports.h"
#include "engine/objects/rotated_model.h"
#include "engine/overscan/fine_angle_search.h"
#include "foundation/geometry/angles.h"

namespace kov::pat {
namespace {

constexpr double kNegligibleTurn = 0.05;  // in degrees
// In a narrow range, a candidate from this share of the coarse angles at either end starts its refinement on that side.
constexpr double kLowCoarseShare = 0.35;
constexpr double kHighCoarseShare = 0.65;

struct CoarseCandidate {
  Point2D position;  // of the model's centre
  double angleIndex = 0;
};

// Far beyond any image, and far below an overflow.
int64_t Bounded(int64_t pixels) { return std::clamp<int64_t>(pixels, INT32_MIN, INT32_MAX); }

// A size of 0, which reaches to the image's edge, stays.
void WidenSpan(int64_t& start, int64_t& size, int64_t reach) {
  if (size != 0) {
    // Bounded first, so that adding the reach cannot overflow. A start of 10 and a size of 20 with
    // a reach of 3 become 7 and 26.
    start = Bounded(start) - reach;
    size = Bounded(size) + 2 * reach;
  } else if (start > 0) {
    // The start moves back but not below 0, and the open end needs no widening.
    start = std::max<int64_t>(start - reach, 0);
  }
}

// The user's window holds the reference point, the sub-models' the centre, which may lie on any side of it.
PixelRect CoarseWindow(const OverscanModel& model) {
  // The offset turns with the pattern, so its length counts and not its direction: (3, 4) widens
  // the window by 5 on each side. What this lets in too much, FilterAngleResults removes by the
  // exact reference point.
  const int64_t reach = Bounded(Truncate(std::ceil(model.GetOffsets().Length()), Overflow::kSaturate));
  PixelRect window = model.GetRegion();
  WidenSpan(window.x, window.width, reach);
  WidenSpan(window.y, window.height, reach);
  return window;
}

std::vector<CoarseCandidate> SearchCoarseAngles(KovId image, const OverscanModel& model, const FindOptions& options,
                                                ResultRecord& internal) {
  std::vector<EngineHandle> subModels;
  subModels.reserve(model.CoarseModels().size());
  // Kept in the order of the coarse angles, so that the model index of an occurrence is also the
  // index of its angle.
  for (const PatObjectHolder& subModel : model.CoarseModels()) subModels.push_back(EngineHandleOf(subModel.Id()));
  const FindOptions coarse = {.pathFlags = options.pathFlags,
                              .positionCheck = options.positionCheck,
                              .overrides = {.window = CoarseWindow(model)}};
  ResetSearchResult(internal);
  // A failure is reported and not returned; the candidates are whatever the result then holds.
  ReportEngineError(FindMultipleModelsInImage(image, subModels, internal.handle, coarse));

  std::vector<CoarseCandidate> candidates;
  for (const OccurrenceRecord& found : internal.occurrences)
    candidates.push_back({{found.x, found.y}, found.modelIndex});
  return candidates;
}

// A negative whole number of turns becomes 360.
double WithinOneTurn(double angle) {
  const double rest = std::fmod(std::abs(angle), kDegreesPerTurn);
  // For example, -30 becomes 330 and 725 becomes 5.
  return angle >= 0 ? rest : kDegreesPerTurn - rest;
}

// Takes candidates of one image to their exact poses.
class Refiner {
 public:
  Refiner(KovId image, const OverscanModel& model, const RegionMapping* positionCheck, FineAngleSearch& fine)
      : image_(image), model_(model), settings_(model.SettingsInForce()), positionCheck_(positionCheck), fine_(fine) {}

  std::optional<OverscanOccurrence> Refine(const CoarseCandidate& candidate) {
    // How far the candidate's angle is from the middle of the fine angles. With a first angle of
    // -10, a step of 5 and a fine centre of 0, index 3 gives a turn of 5, so the image has to be
    // turned.
    const double turn = settings_.coarse.At(candidate.angleIndex) - settings_.fineCentre;
    const bool isNear = settings_.narrowRange || std::abs(turn) <= kNegligibleTurn;
    std::optional<OverscanOccurrence> occurrence = isNear ? RefineInPlace(candidate) : RefineTurned(candidate, turn);
    if (occurrence) {
      Pose& pose = occurrence->pose;
      // The refinement works with the model's centre. The offset to the reference point is turned
      // by the angle found, then the angle is brought within one turn, as FilterAngleResults
      // expects.
      pose = {pose.position + TurnOnScreen(model_.GetOffsets(), pose.angle), WithinOneTurn(pose.angle)};
    }
    return occurrence;
  }

 private:
  std::optional<OverscanOccurrence> RefineInPlace(const CoarseCandidate& candidate) {
    return fine_.SearchFineAngles({image_, candidate.position, StartFor(candidate), positionCheck_});
  }

  FineStart StartFor(const CoarseCandidate& candidate) const {
    if (!settings_.narrowRange) return FineStart::kMiddle;
    // Of 10 coarse angles, index 3 gives 0.3 and starts low, 5 starts in the middle, and 7 gives
    // 0.7 and starts high.
    const double share = candidate.angleIndex / static_cast<double>(settings_.coarse.count);
    if (share <= kLowCoarseShare) return FineStart::kLow;
    return share >= kHighCoarseShare ? FineStart::kHigh : FineStart::kMiddle;
  }

  std::optional<OverscanOccurrence> RefineTurned(const CoarseCandidate& candidate, double turn) {
    const Point2D centre = model_.UpdateRotationCentre();
    const Sampling sampling = {InterpolationOfMode(settings_.interpolationMode)};
    // Turning by the opposite angle about the candidate brings the pattern to the buffer's centre,
    // close to the fine centre's angle. If it fails, only this candidate is lost.
    if (!warper_.Warp(image_, model_.RotationBuffer(), {candidate.position, -turn, centre}, sampling)) {
      ReportNoTemporaryBuffer();
      return std::nullopt;
    }
    // No position check is passed, since positions in the buffer are not those of the image; it
    // follows below, after mapping back.
    std::optional<OverscanOccurrence> occurrence = fine_.SearchFineAngles({model_.RotationBuffer(), centre});
    if (!occurrence) return std::nullopt;

    Pose& pose = occurrence->pose;
    // The way from the buffer's centre is turned back and added to the candidate's position. A
    // turn of 30 and a fine angle of -0.4 give 29.6.
    pose = {candidate.position + TurnOnScreen(pose.position - centre, turn), turn + pose.angle};
    if (positionCheck_ != nullptr && !positionCheck_->MapsIntoImage(pose.position)) return std::nullopt;
    return occurrence;
  }

  KovId image_;
  const OverscanModel& model_;
  const OverscanAngleSettings& settings_;
  const RegionMapping* positionCheck_;
  FineAngleSearch& fine_;
  Warper warper_;
};

void RefineOccurrenceAngles(KovId image, const OverscanModel& model, const FindOptions& options, bool keepsSums,
                            ResultRecord& internal, OverscanResults& results) {
  ResetAngleResults(results);
  const std::vector<CoarseCandidate> candidates = SearchCoarseAngles(image, model, options, internal);
  // The first occurrence is read below, so there must be one.
  if (candidates.empty()) return;

  const CoarseOutcome outcome = {static_cast<int16_t>(internal.lastLevelUsed), internal.occurrences[0].score};
  FineAngleSearch fine(model, outcome, options.pathFlags, keepsSums);
  Refiner refiner(image, model, options.positionCheck, fine);
  for (const CoarseCandidate& candidate : candidates) {
    if (const std::optional<OverscanOccurrence> occurrence = refiner.Refine(candidate)) results.push_back(*occurrence);
  }
  FilterAngleResults(model, results);
  // The user's acceptance is applied to the refined scores only here, since the coarse search may
  // have worked with a lower one.
  SortAngleResults(results, model.GetFineSettings().acceptance);
}

}  // namespace

OverscanResults FindOccurrences(KovId image, const OverscanModel& model, const FindOptions& options,
                                const ResultRecord& result) {
  // The internal result caches between the steps of one find; between finds it does as the caller's result would.
  ResultRecord& internal = PatObjectOf(model.GetInternalResult()).Result();
  internal.targetCacheMode = K_ON;
  if (result.forgetAfterSearch) ForgetCachedTarget(internal);
  OverscanResults results;
  RefineOccurrenceAngles(image, model, options, result.keepSums, internal, results);
  // The mode was forced on above, so the cached target is cleared unless the caller's result
  // caches as well.
  if (result.targetCacheMode != K_ON) ClearTargetCacheFields(internal);
  return results;
}

}  // namespace kov::pat
