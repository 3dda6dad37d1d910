// Looks for the model at one angle, near one place. A square patch of the target is turned so that a pattern at that
// angle stands upright in it, and is searched with the model itself.
//
// Where a pattern lies between two pixels sways its score more than a turn by a tenth of a degree does. So that the
// scores of probes can be compared, every patch puts the pattern on whole pixels, as far as its place is known.
#pragma once

#include <optional>

#include "engine/angle/angle_search_context.h"
#include "engine/model/warper.h"

namespace kov::pat {

struct ProbeResult {
  bool lackedMemory = false;  // it was reported, and nothing was searched
  // In the target, at the angle probed. An occurrence that the position check puts outside the image is none.
  std::optional<AngleCandidateNode> occurrence;
};

// Allocates its patch and its scratch memory on first need, and keeps them for all later probes. One thread at a time
// may use it; several probers may work for one search at once.
class Prober {
 public:
  explicit Prober(const AngleSearchContext& search);

  // Tries another angle for a candidate, at the positions where the model lies wholly inside the patch. At an angle of
  // exactly 0 a few positions of the target itself are searched instead.
  ProbeResult RotateAndFind(const AngleCandidateNode& candidate, double angle);

  // The same, but in a patch at every angle.
  ProbeResult FindInPatch(const AngleCandidateNode& candidate, double angle);

  // Searches the whole patch of a candidate, at its own angle. An upright one is not searched.
  ProbeResult Relocate(const AngleCandidateNode& candidate);

 private:
  // The point of the target that the patch's centre shows, and the turn from the target to the patch.
  struct PatchMapping {
    Point2D centre;
    double rotation = 0;
  };

  Point2D ReferenceToCentre() const;
  Point2D ModelCentreOf(const AngleCandidateNode& candidate) const;
  PixelRect InnerWindow() const;
  PixelRect WholePatchWindow() const;
  Point2D PatchCentre() const;

  bool FillPatch(const PatchMapping& mapping);
  ProbeResult SearchPatch(const PatchMapping& mapping, const PixelRect& window, double angle);
  std::optional<AngleCandidateNode> Search(KovId image, const PixelRect& window, double angle);
  ProbeResult Checked(const std::optional<AngleCandidateNode>& occurrence) const;

  const AngleSearchContext& search_;
  const ModelRecord& model_;
  int64_t patchSide_;
  HostBufferHolder patch_;
  Warper warper_;
  EngineRecordHolder result_;
};

}  // namespace kov::pat
