/*
 * Runs one angle search from the settings check to the finished list. The result is emptied first,
 * so refused settings leave it without occurrences. Refinement follows only if the coarse steps
 * completed and the truncated accuracy is not K_OFF.
 */
#include "engine/angle/angle_search.h"

#include <vector>

#include "engine/angle/angle_refinement.h"
#include "engine/angle/angle_search_context.h"
#include "engine/angle/angle_settings.h"
#include "engine/angle/coarse_steps.h"

namespace kov::pat {
namespace {

void MapToImage(const RegionMapping& mapping, AngleCandidateList& found) {
  for (AngleCandidateNode& node : found.nodes) node.SetPose(mapping.MapPose({node.Position(), node.angle}));
}

void RemoveBelowAcceptance(double acceptance, AngleCandidateList& found) {
  // A score equal to the acceptance stays.
  std::erase_if(found.nodes, [&](const AngleCandidateNode& node) { return acceptance > node.score; });
}

}  // namespace

void FindWithAngleSearch(KovId target, const PatObject& model, PatObject& result, const RegionMapping* resultMapping,
                         const RegionMapping* positionCheck) {
  EmptyResult(result);
  result.parameters.angleMode = K_ON;
  if (!CheckAngleSettings(model.parameters)) return;

  const AngleSearchContext search(target, model, result.Result(), positionCheck);
  AngleCandidateList& found = result.parameters.angleResults;
  const bool stepsCompleted = SearchCoarseSteps(search, result.Result(), found);
  const bool refines = Truncate(model.parameters.AccuracyInForce()) != K_OFF;
  if (stepsCompleted && refines) RefineOccurrences(search, found);

  found.SortByScore();
  // Mapping waits until the refinement is over, because that tests positions against the search
  // window in the target's coordinates. Sorting comes before it because merged probes may have
  // left the list out of order.
  if (resultMapping != nullptr) MapToImage(*resultMapping, found);
  RemoveBelowAcceptance(model.parameters.acceptance, found);
  if (refines || !stepsCompleted) found.RemoveNearDuplicates(search.merging.tolerance);
}

}  // namespace kov::pat
