// Finding a peak between the elements of a score map.
#pragma once

#include <array>
#include <cstdint>

#include "engine/search/candidate.h"
#include "engine/search/position_scorer.h"
#include "foundation/geometry/point2d.h"
#include "kernels/views.h"

namespace kov::pat {

// Offsets count from the middle sample.
struct Vertex1D {
  double offset = 0;
  double value = 0;
};

struct Vertex2D {
  Point2D offset;
  double value = 0;
};

// The vertex of the parabola through three values at -1, 0 and 1; the middle one if they lie on a line.
Vertex1D FitParabola1D(int before, int middle, int after);

// The top of the quadratic surface that best fits the square roots of nine scores, given row by row. If that lies
// outside the middle element, the parabolas along the axes stand in; if the surface has no top, the middle score.
Vertex2D FitQuadratic3x3(const std::array<int, 9>& scores);

// Moves a candidate that lies on element (x, y) of the map to the peak between its neighbours, and gives it the score
// there. An axis along which a neighbour is missing, without score or higher is left as it is. Elements below
// `leastScore` hold no score: a map that pruned evaluation wrote holds kPrunedScore where it skipped a position.
void RefineSubPixel(const ScoreMap& map, int64_t x, int64_t y, RawScore leastScore, CandidateRecord& candidate);

}  // namespace kov::pat
