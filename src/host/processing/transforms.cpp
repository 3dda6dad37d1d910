// Matrices, and the services that resample an image: warp, rotation and resizing.
#include <cmath>

#include "host/images/buffer.h"
#include "host/images/pixels.h"
#include "host/processing/warp.h"

namespace kov {

using namespace host;

namespace {

constexpr int64_t kMatrixSide = 3;

// The view borrows the matrix's own doubles, so it must not outlive the matrix. Writing to it
// fills the matrix, as ReadMatrix does.
View ViewOfMatrix(const Homography& matrix) {
  const View format{.width = kMatrixSide, .height = kMatrixSide, .bands = 1, .type = PixelType::kDouble};
  return ViewLike(format, matrix.m.data(), RowBytes(format));
}

// Callers ask for two rows when reading and three when writing, so a two-row affine matrix can be
// an input but not a result.
Buffer& GetMatrix(KovId id, int64_t minimumRows) {
  auto& buffer = Get<Buffer>(id);
  const View& view = buffer.Pixels();
  const bool isReal = view.type == PixelType::kFloat || view.type == PixelType::kDouble;
  Require(isReal && view.bands == 1 && view.width == kMatrixSide && view.height >= minimumRows &&
              view.height <= kMatrixSide,
          L"The buffer is not a transformation matrix.");
  return buffer;
}

// A missing third row is that of the identity.
Homography ReadMatrix(KovId id) {
  Homography matrix;
  CopyPixels(GetMatrix(id, kMatrixSide - 1).Pixels(), ViewOfMatrix(matrix));
  return matrix;
}

// Gives the inverse because a warp looks up source positions from destination pixels. Scaling by 2
// becomes scaling by 0.5, and a shift by 3 becomes a shift by -3. Rotation uses d1 alone.
Homography InverseOfStep(TransformStep step, double d1, double d2) {
  switch (step) {
    case TransformStep::kScale:
      Require(d1 != 0 && d2 != 0, L"A scale factor must not be zero.");
      return Homography::Scaling(1 / d1, 1 / d2);
    case TransformStep::kRotate:
      return Homography::Rotation(-d1);
    case TransformStep::kTranslate:
      return Homography::Translation(-d1, -d2);
  }
  RefuseUnknownItem();
}

Border BorderOf(Sampling sampling) {
  return sampling.outside == Outside::kUntouched ? Border::kUntouched : Border::kZero;
}

// Pixel centers lie at whole coordinates, so a width of 5 has its center at 2 and a width of 4 at
// 1.5.
RealPoint CenterOf(KovId image) {
  const View& view = Get<Buffer>(image).Pixels();
  return {static_cast<double>(view.width - 1) / 2, static_cast<double>(view.height - 1) / 2};
}

// Warp needs views that do not overlap, yet both ids may name the same image. StableSource is
// therefore given both views, and the warp reads from what it yields.
void Resample(KovId source, KovId destination, const Homography& toSource, Interpolation interpolation, Border border) {
  Buffer& to = GetMono8(destination);
  const StableSource from(GetMono8(source).Pixels(), to.Pixels());
  Warp({*from, to.Modify(), toSource, interpolation, border});
}

}  // namespace

void HostGenTransform(KovId earlier, KovId matrix, TransformStep step, double d1, double d2) {
  Serve([&] {
    // The right-hand factor acts first, so a destination position undoes the new step before the
    // earlier ones. The product is complete before anything is written, so both ids may name the
    // same buffer.
    const Homography whole = (earlier == K_NULL ? Homography{} : ReadMatrix(earlier)) * InverseOfStep(step, d1, d2);
    CopyPixels(ViewOfMatrix(whole), GetMatrix(matrix, kMatrixSide).Modify());
  });
}

void HostImWarp(KovId source, KovId destination, KovId matrix, Sampling sampling) {
  Serve([&] { Resample(source, destination, ReadMatrix(matrix), sampling.interpolation, BorderOf(sampling)); });
}

void HostImRotate(KovId source, KovId destination, double degrees, Sampling sampling) {
  Serve([&] {
    const RealPoint from = CenterOf(source);
    const RealPoint to = CenterOf(destination);
    // Read from right to left: the destination's center moves to the origin, the turn is undone,
    // and the origin moves to the source's center. The centers thus coincide even if the sizes
    // differ.
    const Homography toSource = Homography::Translation(from.x, from.y) * Homography::Rotation(-degrees) *
                                Homography::Translation(-to.x, -to.y);
    Resample(source, destination, toSource, sampling.interpolation, BorderOf(sampling));
  });
}

void HostImPointOp(KovId source, KovId destination, double factorX, double factorY, Interpolation interpolation) {
  Serve([&] {
    // Zero stands for "same as factorX" and must be replaced before the check, which would refuse
    // it.
    if (factorY == 0) factorY = factorX;
    Require(factorX > 0 && factorY > 0 && std::isfinite(factorX * factorY), L"A resize factor must be positive.");
    // The half-pixel shifts align the images' outer edges, not the centers of their first pixels.
    // With a factor of 2, destination column 0 maps to (0 + 0.5) / 2 - 0.5 = -0.25 and column 1 to
    // 0.25.
    const Homography toSource = Homography::Translation(-0.5, -0.5) *
                                InverseOfStep(TransformStep::kScale, factorX, factorY) *
                                Homography::Translation(0.5, 0.5);
    Resample(source, destination, toSource, interpolation, Border::kRepeatEdge);
  });
}

}  // namespace kov
