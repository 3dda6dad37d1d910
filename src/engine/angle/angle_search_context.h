// What the stages of one angle search share.
#pragma once

#include <cstdint>

#include "engine/objects/pat_object.h"
#include "engine/search/find.h"

namespace kov::pat {

// Read from model and result once, and never written afterwards, so that workers may share it.
struct AngleSearchContext {
  AngleSearchContext(KovId image, const PatObject& searched, const ResultRecord& result,
                     const RegionMapping* positionCheck);

  // Whether a position lies in the model's search window, or on its far edges.
  bool IsInWindow(Point2D position) const;

  KovId target;
  const PatObject& model;
  FindOptions options;  // what every search at a fixed orientation starts from
  MergeRules merging;
  PixelRect window;
  bool keepsSums;
  int64_t candidateLimit;  // the most occurrences that are waited for, and refined
};

// What a search at a fixed orientation left at this index of its result, as an occurrence at the angle.
AngleCandidateNode CandidateOf(const ResultRecord& result, int64_t index, double angle);

}  // namespace kov::pat
