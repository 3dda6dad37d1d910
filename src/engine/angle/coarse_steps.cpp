#include "engine/angle/coarse_steps.h"

#include <cstdio>
#include <utility>

#include "engine/angle/angle_steps.h"
#include "engine/objects/child_models.h"
#include "engine/objects/error_reports.h"

namespace kov::pat {
namespace {

// While it lives, a result keeps the target's pyramid from one search to the next, whatever its own settings say.
class TargetKept {
 public:
  explicit TargetKept(ResultRecord& result)
      : result_(result),
        cacheMode_(std::exchange(result.targetCacheMode, K_ON)),
        forgets_(std::exchange(result.forgetAfterSearch, false)) {}
  ~TargetKept() {
    result_.targetCacheMode = cacheMode_;
    result_.forgetAfterSearch = forgets_;
    if (cacheMode_ != K_ON) ClearTargetCacheFields(result_);
    if (forgets_) ForgetCachedTarget(result_);
  }
  TargetKept(const TargetKept&) = delete;
  TargetKept& operator=(const TargetKept&) = delete;

 private:
  ResultRecord& result_;
  int64_t cacheMode_;
  bool forgets_;
};

// The model that stands for the pattern at one angle, and what is different about its search.
struct StepModel {
  PatObjectHolder model;  // empty after a report
  SearchOverrides overrides;
};

// For an angle that preprocessing has no child for. It keeps the parent's acceptance.
PatObjectHolder CreateTemporaryRotatedChild(const PatObject& model, double angle) {
  return AllocChildModel(model, angle);
}

StepModel ModelForStep(const PatObject& model, double stepAngle) {
  const double angle = WrapAngle(stepAngle);
  if (IsUpright(angle)) {
    return {PatObjectHolder(model.id, Ownership::kBorrowed), {.angle = angle, .extentsFromSize = true}};
  }
  if (const AngleListNode* node = model.parameters.childModels.FindByAngle(stepAngle)) {
    const auto acceptance = static_cast<float>(model.parameters.coarseAcceptance);
    return {PatObjectHolder(node->child.Id(), Ownership::kBorrowed), {.acceptance = acceptance, .angle = angle}};
  }
  return {CreateTemporaryRotatedChild(model, angle), {.angle = angle}};
}

void PrintTraceLine(const AngleCandidateNode& found) {
  std::printf("\nA: %7.2f Sc: %5.2f OX: ALL OY: ALL SX: ALL SY: ALL PX: %7.2f PY: %7.2f", found.angle, found.score,
              found.x, found.y);
}

bool SearchAtAngle(const AngleSearchContext& search, double stepAngle, ResultRecord& scratch,
                   AngleCandidateList& found) {
  const StepModel step = ModelForStep(search.model, stepAngle);
  if (!step.model) return false;
  FindOptions options = search.options;
  options.overrides = step.overrides;
  ResetSearchResult(scratch);
  ReportEngineError(FindModelInImage(search.target, EngineHandleOf(step.model.Id()), scratch.handle, options));

  for (int64_t index = 0; index < scratch.foundCount; ++index) {
    const AngleCandidateNode candidate = CandidateOf(scratch, index, WrapAngle(stepAngle));
    InsertAngleCandidate(found, candidate, search.merging);
    if (search.model.parameters.angleTrace == K_ON) PrintTraceLine(candidate);
  }
  return true;
}

}  // namespace

bool SearchCoarseSteps(const AngleSearchContext& search, ResultRecord& scratch, AngleCandidateList& found) {
  const TargetKept targetKept(scratch);
  for (const double angle : CoarseAngles(search.model.parameters)) {
    scratch.targetCacheMode = K_ON;  // a step whose window is empty turns it off
    if (!SearchAtAngle(search, angle, scratch, found)) return false;
    if (found.reachedCount >= search.candidateLimit) break;
  }
  return true;
}

}  // namespace kov::pat
