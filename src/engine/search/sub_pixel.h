// Finding a peak between the elements of a score map.
#pragma once

#include <array>
#include <cstdint>
#include <limits>

#include "engine/search/candidate.h"
#include "engine/search/position_scorer.h"
#include "foundation/geometry/point2d.h"
#include "kernels/processor_info.h"
#include "kernels/views.h"

namespace kov::pat {

struct LevelParams;
struct LevelRecord;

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

// Where a map's model lies on its level, for a fit beside an edge. Without a target nothing overhangs.
struct LevelPlacement {
  PositionBox inside = kEveryElement;  // the elements at which the cared pixels lie wholly inside, both ends included
  ImageView target;                    // the level searched
  ImageView model;                     // the model's level
  ImageView careMask;                  // no data where every pixel counts
  PixelPoint modelAtFirstElement;      // where the model's top-left pixel lies at element (0, 0) of the map
  // Whether the part of the model that lies inside places a peak beside an edge: only at the last level, since above
  // it a position only seeds the box of the next one, which the coarse scores of a small inner part could move past a
  // copy flush with the edge.
  bool fitsInnerPart = false;
  // A reduced model's few pixels match the target's reduction too roughly for the inner part to tell more than where
  // its scores have a top: where they rise on beyond a higher neighbour, the map places the peak.
  bool isFullSize = false;
  // The instruction sets that the inner part's sums may use; every one gives the same sums.
  ProcessingPathFlags pathFlags = ProcessingPathFlags::kPlain;
  // The sums that the level's climb kept of the map's elements, where KeepsWholeSums; else none.
  const KeptSums* kept = nullptr;
};

// Whether the inner part of a model beside an edge is summed from the sums of the whole model at the nine positions,
// less those of the pixels that it leaves out, where a climb kept them: for a large model that the level scores at
// every pixel and that has no mask, where that costs less than summing the part.
bool KeepsWholeSums(const LevelRecord& model, const LevelParams& params);

// Moves a candidate that lies on element (x, y) of the map to the peak between its neighbours, and gives it the score
// there. An axis along which a neighbour has no score or is higher is left as it is. Elements below `leastScore` hold
// no score: a map that pruned evaluation wrote holds kPrunedScore where it skipped a position.
// Where the model overhangs the level at a neighbour but not at the peak, that neighbour's score takes in the black
// beyond the edge and is no sample of the peak. Where the placement asks for it, the offset then comes from the scores
// that the part of the model lying inside at the peak and at all eight neighbours has there, with as much left out at
// the other end of an axis as the edge cuts off at one, fitted as a surface, and around the neighbour that scores
// higher where one does; it moves the peak at most one element beyond the elements at which the model lies wholly
// inside, and at a reduced level half an element. The score stays that of the map. Where the neighbour on one side lies
// outside the map, the axis is fitted through the peak and the two elements on the other side, and the vertex moves at
// most half an element toward them, never the other way. The surface fit takes only nine elements of the map.
void RefineSubPixel(const ScoreMap& map, int64_t x, int64_t y, RawScore leastScore, CandidateRecord& candidate,
                    const LevelPlacement& placement = {});

}  // namespace kov::pat
