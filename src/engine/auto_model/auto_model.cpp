/*
 * Picks the windows of an image that make the best models, and allocates models from them. The
 * layout is planned first, then each window of a grid is tried on reduced images: it must have
 * enough contrast, be found again after smoothing, and have its best match nearby. Survivors
 * become scored candidates, and the best of them are mapped back and taught from the full image.
 * Errors travel through the host's pending error, which ends the walk over the grid, while a trace
 * collects what the trials found.
 */
#include "engine/auto_model/auto_model.h"

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "engine/auto_model/analysis_images.h"
#include "engine/auto_model/analysis_layout.h"
#include "engine/auto_model/candidates.h"
#include "engine/auto_model/selection_trace.h"
#include "engine/auto_model/window_trial.h"
#include "engine/objects/error_reports.h"
#include "engine/objects/exported_calls.h"
#include "engine/objects/pat_object.h"
#include "engine/objects/usable_image.h"

namespace kov::pat {
namespace {

// Only the bits that a classic model lacks, so that a type sharing the others is not taken for
// overscan.
constexpr int64_t kOverscanBit = K_MODEL_OVERSCAN & ~K_MODEL_CLASSIC;

void ReportImageTooSmall() { HostReportError(ErrorCode::kInvalidParameter, L"Source image buffer size too small."); }

// The new model belongs to the caller, which either puts it in a holder or hands it out.
KovId Teach(KovId system, KovId image, const PixelRect& area, int64_t modelType) {
  return KpatAllocModel(system, image, area.x, area.y, area.width, area.height, modelType, nullptr);
}

// What an overscan model keeps round its rectangle, measured on one from the middle of the image. Reports failure.
std::optional<PixelSize> MeasureOverscanBorder(KovId image, const AutoModelRequest& request) {
  const auto [width, height] = request.size;
  // Centred on the image: a model 100 wide in an image 640 wide starts at 319 - 50 = 269.
  const PixelRect middle{(ImageWidth(image) - 1) / 2 - width / 2, (ImageHeight(image) - 1) / 2 - height / 2, width,
                         height};
  if (middle.x < 0 || middle.y < 0 || width > ImageWidth(image) || height > ImageHeight(image)) {
    ReportImageTooSmall();
    return std::nullopt;
  }
  const PatObjectHolder model(Teach(request.system, image, middle, K_MODEL_OVERSCAN));
  if (!model) return std::nullopt;
  // Half of the added width, rounded up so that an odd margin fits on either side: 109 with margin
  // for a width of 100 gives 5.
  return PixelSize{(InquireInteger(model.Id(), K_INQUIRE_WIDTH_WITH_MARGIN) - width + 1) / 2,
                   (InquireInteger(model.Id(), K_INQUIRE_HEIGHT_WITH_MARGIN) - height + 1) / 2};
}

// Reports failure.
std::optional<AnalysisLayout> LayOut(KovId image, const AutoModelRequest& request) {
  const bool isOverscan = (request.modelType & kOverscanBit) != 0;
  // Other types need no border. The optional is empty only after a failure that was already
  // reported.
  const std::optional<PixelSize> border = isOverscan ? MeasureOverscanBorder(image, request) : PixelSize();
  if (!border) return std::nullopt;
  const std::optional<AnalysisLayout> layout = PlanAnalysis(request, ImageSize(image), *border);
  if (!layout) ReportImageTooSmall();
  return layout;
}

// What the trials of all windows share.
struct Survey {
  KovId system;
  // The references must outlive the walk; FindCandidates holds the images on its own stack
  // meanwhile.
  const AnalysisLayout& layout;
  const AnalysisImages& images;
  // Of the whole reduced detail image; a window must exceed it to be tried at all.
  double meanDetail;
  // One result serves the trials of all windows, so what a trial leaves in it does not last beyond
  // the next.
  KovId result;
  SelectionTrace& trace;
};

// Nothing for a window that would make a poor model, and when memory runs out, which is reported.
std::optional<AutoModelCandidate> Evaluate(const Survey& survey, const GridWindow& window) {
  const PixelRect area = window.Area();
  const std::optional<double> detail = MeanOf(survey.images.detail.Id(), area);
  // This cheap test comes before a model is taught. A window exactly at the mean is dropped, so an
  // evenly grey image yields no candidates. A failed measurement goes on to the report below.
  if (detail && *detail <= survey.meanDetail) return std::nullopt;

  // Trials use a classic model whatever type was requested; that type matters only for the final
  // models.
  const PatObjectHolder model(Teach(survey.system, survey.images.sharp.Id(), area, K_MODEL_CLASSIC));
  if (!detail || !model) {
    ReportNoTemporaryBuffer();
    return std::nullopt;
  }
  const WindowTrial trial{window, model.Id(), survey.images.smoothed.Id(), survey.result};
  SetUpTrialModel(trial);
  if (!SurvivesSmoothing(trial)) {
    survey.trace.AddLostToSmoothing(window.Centre());
    return std::nullopt;
  }
  const std::optional<Uniqueness> uniqueness = MeasureUniqueness(trial);
  if (!uniqueness) return std::nullopt;
  // Traced before the next test, so that rejected windows appear in the trace too.
  survey.trace.Add(*uniqueness);
  if (!uniqueness->BestIsNearby()) return std::nullopt;
  // The corner is in pixels of the reduced image, and PlaceOf scales it up later.
  return AutoModelCandidate{uniqueness->WeightedScore(), {area.x, area.y}};
}

// Stops at the first error, with the candidates so far.
std::vector<AutoModelCandidate> WalkGrid(const Survey& survey) {
  const PixelSize step{survey.layout.x.GridStep(), survey.layout.y.GridStep()};
  const std::vector<GridLine> columns = survey.layout.x.GridLines();
  std::vector<AutoModelCandidate> candidates;
  for (const GridLine& row : survey.layout.y.GridLines()) {
    for (const GridLine& column : columns) {
      if (const auto candidate = Evaluate(survey, {column, row})) RecordCandidate(candidates, *candidate, step);
      // Checked after each window, because an empty answer from Evaluate may mean a poor window or
      // an error.
      if (ErrorIsPending()) return candidates;
    }
  }
  // Reached only when the whole grid was walked without an error, so this does not cover up an
  // earlier report.
  if (candidates.empty()) HostReportError(ErrorCode::kOperation, L"Image not suitable for requested operation.");
  return candidates;
}

// Reports why, if there are none.
std::vector<AutoModelCandidate> FindCandidates(KovId system, KovId image, const AnalysisLayout& layout,
                                               SelectionTrace& trace) {
  const auto [width, height] = layout.ReducedSize();
  const std::optional<AnalysisImages> images = PrepareAnalysisImages(image, layout);
  const std::optional<double> meanDetail = images ? MeanOf(images->detail.Id(), {0, 0, width, height}) : std::nullopt;
  const PatObjectHolder result(KpatAllocResultNoCaching(system, kTrialResultEntries, nullptr));
  // Any of the three may be missing, and one report covers them all.
  if (!images || !meanDetail || !result) {
    ReportNoTemporaryBuffer();
    return {};
  }
  trace.Begin(layout.reduction);
  return WalkGrid({system, layout, *images, *meanDetail, result.Id(), trace});
}

void TeachBestWindows(KovId image, const AutoModelRequest& request, SelectionTrace& trace, std::span<KovId> models) {
  const std::optional<AnalysisLayout> layout = LayOut(image, request);
  if (!layout) return;
  std::vector<AutoModelCandidate> candidates = FindCandidates(request.system, image, *layout, trace);
  for (size_t rank = 0; rank < std::min(models.size(), candidates.size()); ++rank) {
    // Sorts only as far as needed: with 3 models wanted from 40 candidates, the best of the rest
    // is brought forward three times. Ranks without a candidate keep K_NULL.
    MoveBestCandidateFirst(std::span(candidates).subspan(rank));
    // With a reduction of 3, a corner at column 40 becomes 120 within the area, before it is
    // clamped and the area's origin is added.
    const ModelPlace place = layout->PlaceOf(candidates[rank].corner);
    models[rank] = Teach(request.system, image, place.area, request.modelType);
    // A model that could not be taught leaves K_NULL in its place, and the loop goes on to the
    // next rank.
    if (models[rank] != K_NULL) SetSearchWindow(models[rank], place.searchWindow);
  }
}

}  // namespace

KovId AllocAutoModelCore(KovId image, const AutoModelRequest& request, KovId* models) {
  KovId onlyModel = K_NULL;
  const std::span<KovId> places =
      models != nullptr ? std::span(models, request.mode.ModelsWanted()) : std::span(&onlyModel, 1);
  // Done before anything can fail, so that the caller never reads stale ids.
  std::ranges::fill(places, K_NULL);
  if (!CheckSystemMayAllocate()) return K_NULL;

  SelectionTrace trace(request.mode.IsTraced());
  if (const HostBufferHolder pixels = GetUsableImage(image)) {
    TeachBestWindows(pixels.Id(), request, trace, places);
  } else {
    ReportNoTemporaryBuffer();
  }
  // Also saved when the selection failed, once the system check was passed.
  trace.Save();
  return places.front();
}

}  // namespace kov::pat
