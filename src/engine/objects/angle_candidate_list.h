// Occurrences at various angles, best first. An angle search leaves its findings in the result's list.
#pragma once

#include <cstdint>
#include <vector>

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
};

}  // namespace kov::pat
