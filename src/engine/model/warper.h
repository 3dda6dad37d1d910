// Turning one host image into another.
#pragma once

#include "foundation/geometry/point2d.h"
#include "foundation/resources/host_id_holder.h"
#include "host/host_api.h"

namespace kov::pat {

inline Point2D CentreOf(PixelSize size) {
  return {static_cast<double>(size.width - 1) / 2, static_cast<double>(size.height - 1) / 2};
}

// Turns and scales the source about its point `from`, and puts that on the destination's point `to`.
struct Placement {
  Point2D from;
  double angle = 0;  // in degrees
  Point2D to;
  double scale = 1;
  double aspectRatio = 1;  // x is divided by it before the turn, and multiplied by it afterwards
};

// Keeps its matrix from one warp to the next.
class Warper {
 public:
  // False, with nothing written, if an image is K_NULL or the host has no memory for the matrix.
  [[nodiscard]] bool Warp(KovId source, KovId destination, const Placement& placement, Sampling sampling);

 private:
  HostBufferHolder matrix_;
};

}  // namespace kov::pat
