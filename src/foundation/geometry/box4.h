// Axis-parallel boxes with real coordinates.
#pragma once

#include <algorithm>

#include "foundation/geometry/affine2d.h"
#include "foundation/geometry/point2d.h"

namespace kov::pat {

// Builds axis-parallel boxes from points and compares them by their edges. BoxFromCorners takes
// the range of each coordinate through MinMax4, and RectBoundsUnderTransform hands it the four
// mapped corners of a box. The comparisons and IntersectBoxes rely on x0 <= x1 and y0 <= y1;
// BoxFromCorners orders the edges that way, while Set stores them as given.
struct ValueRange {
  double min = 0;
  double max = 0;
};

inline ValueRange MinMax2(double a, double b) { return {std::min(a, b), std::max(a, b)}; }
inline ValueRange MinMax4(double a, double b, double c, double d) {
  const ValueRange first = MinMax2(a, b);
  const ValueRange second = MinMax2(c, d);
  return {std::min(first.min, second.min), std::max(first.max, second.max)};
}

// From (x0, y0) to (x1, y1), edges included.
struct Box4 {
  double x0 = 0;
  double y0 = 0;
  double x1 = 0;
  double y1 = 0;

  bool operator==(const Box4&) const = default;

  void Set(double left, double top, double right, double bottom) { *this = {left, top, right, bottom}; }
};

// A plain difference of edges: a box from 2 to 5 is 3 wide, and a single point has width 0.
inline double BoxWidth(const Box4& box) { return box.x1 - box.x0; }
inline double BoxHeight(const Box4& box) { return box.y1 - box.y0; }

// The smallest box that holds the four points.
inline Box4 BoxFromCorners(Point2D p0, Point2D p1, Point2D p2, Point2D p3) {
  const ValueRange x = MinMax4(p0.x, p1.x, p2.x, p3.x);
  const ValueRange y = MinMax4(p0.y, p1.y, p2.y, p3.y);
  return {x.min, y.min, x.max, y.max};
}

// The result bounds the mapped rectangle and can be larger than it: a unit square turned by 45
// degrees needs a box about 1.41 wide.
inline Box4 RectBoundsUnderTransform(const Box4& box, const Affine2D& transform) {
  return BoxFromCorners(transform.Apply({box.x0, box.y0}), transform.Apply({box.x1, box.y0}),
                        transform.Apply({box.x1, box.y1}), transform.Apply({box.x0, box.y1}));
}

// Boxes whose edges touch overlap.
inline bool BoxesOverlap(const Box4& a, const Box4& b) {
  return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}
inline bool BoxesDisjoint(const Box4& a, const Box4& b) { return !BoxesOverlap(a, b); }

inline bool BoxInside(const Box4& inner, const Box4& outer) {
  return inner.x0 >= outer.x0 && inner.x1 <= outer.x1 && inner.y0 >= outer.y0 && inner.y1 <= outer.y1;
}

// False, with `common` untouched, when the boxes are disjoint.
inline bool IntersectBoxes(Box4& common, const Box4& a, const Box4& b) {
  if (BoxesDisjoint(a, b)) return false;
  // Boxes that only touch give a box without area: x ranges 0 to 2 and 2 to 5 meet in x0 = x1 = 2.
  common = {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
  return true;
}

}  // namespace kov::pat
