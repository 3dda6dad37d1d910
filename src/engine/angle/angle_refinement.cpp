#include "engine/angle/angle_refinement.h"

#include <algorithm>
#include <array>

#include "engine/angle/angle_steps.h"
#include "engine/angle/prober.h"
#include "kernels/task_context.h"

namespace kov::pat {
namespace {

// In the order in which their probes are merged, so that of two equal scores the first wins.
constexpr std::array kSides = {ProbeSide::kPlus, ProbeSide::kMinus};
constexpr int64_t kSideCount = std::ssize(kSides);

using ProbePair = std::array<ProbeResult, kSideCount>;

class Refinement {
 public:
  Refinement(const AngleSearchContext& search, AngleCandidateList& found)
      : search_(search), found_(found), candidates_(found), probers_{Prober(search), Prober(search)} {
    candidates_.nodes.resize(std::min(std::ssize(found.nodes), search.candidateLimit));
  }

  void Run() {
    CoarseRotatedSearch();
    CopyBack();
    task_.TryStartThreads(kSideCount);
    while (const AngleCandidateNode* candidate = candidates_.NextUntaken()) RefineCandidate(*candidate);
  }

 private:
  // Scores of children and of the model itself cannot be compared, so the probes need a start that is one of theirs.
  void CoarseRotatedSearch() {
    for (AngleCandidateNode& candidate : candidates_.nodes) {
      candidate = probers_.front().Relocate(candidate).occurrence.value_or(candidate);
    }
  }

  void CopyBack() {
    for (size_t index = 0; index < candidates_.nodes.size(); ++index) {
      const AngleCandidateNode& candidate = candidates_.nodes[index];
      if (search_.IsInWindow(candidate.Position())) found_.nodes[index] = candidate;
    }
  }

  void RefineCandidate(AngleCandidateNode best) {
    const bool isThreaded = task_.StartedCount() == kSideCount;
    double step = search_.model.parameters.StepInForce() * kStepShrink;
    // An upright candidate still has the score that it got in the target, between pixels; its rivals' are of patches.
    if (IsWorthProbing(step) && IsUpright(best.angle)) {
      MergeProbeResult(probers_.front().FindInPatch(best, best.angle), best);
    }
    for (; IsWorthProbing(step); step *= kStepShrink) {
      const ProbePair probes =
          isThreaded ? RefineCandidateAnglesThreaded(best, step) : RefineCandidateAngles(best, step);
      for (const ProbeResult& probe : probes) MergeProbeResult(probe, best);
    }
  }

  // Whether the step before this one was coarser than the accuracy.
  bool IsWorthProbing(double step) const {
    return step * 3 > search_.model.parameters.AccuracyInForce() + kSameAngleTolerance;
  }

  ProbePair RefineCandidateAngles(const AngleCandidateNode& around, double step) {
    ProbePair probes;
    for (int64_t side = 0; side < kSideCount; ++side) {
      probes[side] = Probe(probers_.front(), kSides[side], around, step);
      if (probes[side].lackedMemory) break;
    }
    return probes;
  }

  ProbePair RefineCandidateAnglesThreaded(const AngleCandidateNode& around, double step) {
    ProbePair probes;
    task_.RunAll([&](int64_t side) { AngleStepDone(side, around, step, probes); });
    return probes;
  }

  // The job of one worker: the probe of its side, with a prober of its own.
  void AngleStepDone(int64_t side, const AngleCandidateNode& around, double step, ProbePair& probes) {
    probes[side] = Probe(probers_[side], kSides[side], around, step);
  }

  static ProbeResult Probe(Prober& prober, ProbeSide side, const AngleCandidateNode& around, double step) {
    return prober.RotateAndFind(around, ProbeAngle(side, around.angle, step));
  }

  void MergeProbeResult(const ProbeResult& probe, AngleCandidateNode& best) {
    if (!probe.occurrence || !search_.IsInWindow(probe.occurrence->Position())) return;
    InsertAngleCandidate(found_, *probe.occurrence, search_.merging);
    if (probe.occurrence->score > best.score) best = *probe.occurrence;
  }

  const AngleSearchContext& search_;
  AngleCandidateList& found_;
  AngleCandidateList candidates_;  // as the coarse steps left them: probes may reorder the other list, or drop from it
  std::array<Prober, kSideCount> probers_;
  TaskContext task_;
};

}  // namespace

void RefineOccurrences(const AngleSearchContext& search, AngleCandidateList& found) {
  if (!found.nodes.empty()) Refinement(search, found).Run();
}

}  // namespace kov::pat
