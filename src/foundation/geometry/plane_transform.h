// Elementary transforms of the plane as homogeneous 3 x 3 matrices.
#pragma once

#include <cstdint>

#include "foundation/linalg/vector.h"

namespace kov::pat {

// With the meaning of the values (v, w).
enum class PlaneTransformKind : int32_t {
  kIdentity = 0,
  kRotation = 1,     // by v degrees, counter-clockwise on screen
  kScale = 2,        // x' = v x, y' = w y
  kShearX = 3,       // x' = x - v y
  kShearY = 4,       // y' = y - v x
  kTranslation = 5,  // by (v, w)
};

// With kChain the new transform is applied first, and the one that the matrix held second.
enum class Composition { kReplace, kChain };

// The matrix's first nine elements are taken as 3 x 3; one that has fewer starts as the identity.
// An unknown kind stands for the first two rows that the matrix holds.
void MakePlaneTransform(Matrix& matrix, PlaneTransformKind kind, Composition composition, double v = 0, double w = 0);

}  // namespace kov::pat
