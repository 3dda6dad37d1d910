// Occurrences at various angles, best first. An angle search leaves its findings in the result's list.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/search/region_mapping.h"
#include "foundation/geometry/point2d.h"

namespace kov::pat {

// The sums behind a score, as K_PARAM_KEEP_SUMS keeps them; otherwise all 0.
struct OccurrenceSums {
  double modelSum = 0;
  double modelSumSq = 0;
  double modelPixelCount = 0;
  double targetSum = 0;
  double targetSumSq = 0;
  double crossSum = 0;
};

struct AngleCandidateNode {
  double x = 0;  // of the reference point
  double y = 0;
  double score = 0;
  double angle = 0;
  bool taken = false;  // it has been picked for refinement
  OccurrenceSums sums;

  Point2D Position() const { return {x, y}; }
  void SetPose(const Pose& pose) {
    x = pose.position.x;
    y = pose.position.y;
    angle = pose.angle;
  }
};

struct AngleCandidateList {
  int64_t capacity = 0;      // the most nodes kept; 0 for any number
  int64_t reachedCount = 0;  // how often an insertion brought a score up to the certainty
  std::vector<AngleCandidateNode> nodes;

  // The capacity stays.
  void Clear() {
    nodes.clear();
    reachedCount = 0;
  }

  // Puts the node before the first with a lower score, and returns its index. A full list first drops its last node.
  int64_t LinkSorted(const AngleCandidateNode& node);
  void Unlink(int64_t index) { nodes.erase(nodes.begin() + index); }

  // Equal scores keep their order.
  void SortByScore();
  // Removes every node that is near an earlier one which stays.
  void RemoveNearDuplicates(Point2D tolerance);

  // Marks the first node that is not taken yet, and returns it; null when there is none.
  const AngleCandidateNode* NextUntaken();
  void ResetTaken();
};

// How occurrences at various angles are merged into one list.
struct MergeRules {
  // Two are near, and so the same, when they are less than this apart along both axes of the newer one's pattern.
  Point2D tolerance;
  double certainty = 0;
};

// An occurrence near a listed one takes its place if it scores higher, and then displaces the weaker ones near it too.
// Any other is added if it is among the best that the list has room for. Returns false if it was dropped.
bool InsertAngleCandidate(AngleCandidateList& list, const AngleCandidateNode& occurrence, const MergeRules& rules);

}  // namespace kov::pat
