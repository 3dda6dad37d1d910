/*
 * Composes a placement into one 3 x 3 matrix and has the host warp the image with it.
 */
#include "engine/model/warper.h"

namespace kov::pat {

bool Warper::Warp(KovId source, KovId destination, const Placement& placement, Sampling sampling) {
  constexpr PixelSize kMatrixSize = {3, 3};
  if (source == K_NULL || destination == K_NULL) return false;
  const KovId matrix = matrix_ ? matrix_.Id() : matrix_.Alloc(kMatrixSize, PixelType::kFloat, BufferUse::kArray);
  if (matrix == K_NULL) return false;

  // The steps apply in this order: `from` must reach the origin before the turn and scaling, and
  // go to `to` last. At scale 0.5, a point 2 right of `from` lands 1 right of `to`.
  HostGenTransform(K_NULL, matrix, TransformStep::kTranslate, -placement.from.x, -placement.from.y);
  HostGenTransform(matrix, matrix, TransformStep::kScale, 1 / placement.aspectRatio, 1);
  HostGenTransform(matrix, matrix, TransformStep::kRotate, placement.angle);
  HostGenTransform(matrix, matrix, TransformStep::kScale, placement.scale * placement.aspectRatio, placement.scale);
  HostGenTransform(matrix, matrix, TransformStep::kTranslate, placement.to.x, placement.to.y);
  HostImWarp(source, destination, matrix, sampling);
  return true;
}

}  // namespace kov::pat
