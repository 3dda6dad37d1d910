// Finding a peak between the elements of a score map.
#pragma once

#include <array>
#include <cstdint>
#include <limits>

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

// Stands for the elements at which a model lies wholly inside its level, where nothing can overhang.
inline constexpr PositionBox kEveryElement = {
    std::numeric_limits<int64_t>::min() / 2, std::numeric_limits<int64_t>::min() / 2,
    std::numeric_limits<int64_t>::max() / 2, std::numeric_limits<int64_t>::max() / 2};

// Moves a candidate that lies on element (x, y) of the map to the peak between its neighbours, and gives it the score
// there. An axis along which a neighbour has no score or is higher is left as it is. Elements below `leastScore` hold
// no score: a map that pruned evaluation wrote holds kPrunedScore where it skipped a position.
// `inside` holds the elements, both ends included, at which the model lies wholly inside its level. Where the model
// overhangs, it scores the black beyond the edge, so such a score is no sample of a peak that lies inside. Where the
// neighbour on one side lies outside the map, or the model overhangs there but not at the peak, the axis is fitted
// through the peak and the two elements on the other side; the vertex then moves at most half an element toward
// them, and never the other way. The surface fit takes only nine elements that are all samples of the peak.
void RefineSubPixel(const ScoreMap& map, int64_t x, int64_t y, RawScore leastScore, CandidateRecord& candidate,
                    const PositionBox& inside = kEveryElement);

}  // namespace kov::pat
