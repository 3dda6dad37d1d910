/*
 * Computes grey pictures from seeded noise evaluated at real-valued points, so a workpiece can be
 * drawn at a fractional position and angle without resampling stored pixels. Texture sums octaves
 * of SmoothNoise, which blends hashed lattice values. Place turns scene pixels back into the
 * workpiece's frame to look up their grey, while PoseOfPoint turns points the opposite way, so the
 * signs in both must change together. No state is kept: equal arguments give equal pictures.
 */
#include "support/scene.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kov::test {
namespace {

constexpr double kRim = 3;

// A repeatable value in -1..1 for every lattice point.
double LatticeValue(int64_t column, int64_t row, uint32_t seed) {
  // Unsigned arithmetic wraps, so negative columns and rows hash as well as positive ones.
  uint64_t hash = static_cast<uint64_t>(column) * 0x9E3779B97F4A7C15U +
                  static_cast<uint64_t>(row) * 0xC2B2AE3D27D4EB4FU + seed * 0x165667B19E3779F9U;
  hash = (hash ^ hash >> 31) * 0xBF58476D1CE4E5B9U;
  hash = (hash ^ hash >> 29) * 0x94D049BB133111EBU;
  // The upper 32 bits, read as signed and divided by 2^31, give -1 up to just below 1.
  return static_cast<int32_t>(hash >> 32) / 2147483648.0;
}

// The weight t * t * (3 - 2 * t) has zero slope at 0 and 1, so neighbouring cells join without a
// crease. At t = 0.25 it is 0.15625.
double Blend(double from, double to, double t) { return from + (to - from) * t * t * (3 - 2 * t); }

double SmoothNoise(double x, double y, uint32_t seed) {
  const auto column = static_cast<int64_t>(std::floor(x));
  const auto row = static_cast<int64_t>(std::floor(y));
  const auto along = [&](int64_t r) {
    return Blend(LatticeValue(column, r, seed), LatticeValue(column + 1, r, seed), x - static_cast<double>(column));
  };
  return Blend(along(row), along(row + 1), y - static_cast<double>(row));
}

// Octaves of noise from the finest cell size upwards, squeezed smoothly into 28..228.
double Texture(double x, double y, uint32_t seed, double finestCell, int octaves) {
  double sum = 0;
  double frequency = 1 / finestCell;
  for (int octave = 0; octave < octaves; ++octave, frequency /= 2) {
    // The shifts keep the octaves' lattice points from coinciding at the origin, and seed * 16 +
    // octave gives octaves of one texture different lattice values.
    sum += SmoothNoise(x * frequency + 0.37 * octave, y * frequency + 0.61 * octave, seed * 16 + octave);
  }
  // The quotient stays strictly between -1 and 1. With 3 octaves, a sum of 0 gives 128 and the
  // largest sum, 3, about 220.6.
  return 128 + 100 * sum / std::sqrt(sum * sum + 0.5 * octaves);
}

// At an offset from the workpiece's centre.
double WorkpieceGrey(const Workpiece& workpiece, double x, double y) {
  return Texture(x, y, 1000 + workpiece.seed, workpiece.grain, 3);
}

// Adding 0.5 makes the truncating cast round to nearest. The clamp must come first, as converting
// a double outside the target's range is undefined.
uint8_t ToPixel(double grey) { return static_cast<uint8_t>(std::clamp(grey + 0.5, 0.0, 255.0)); }

// Pixel centres lie on whole numbers, so a size of 64 has its centre at 31.5.
double Centre(int64_t size) { return static_cast<double>(size - 1) / 2; }

double Radians(double degrees) { return degrees * std::numbers::pi / 180; }

}  // namespace

Picture::Picture(int64_t columns, int64_t rows, uint8_t grey)
    : width(columns), height(rows), pixels(columns * rows, grey) {}

Picture Picture::Crop(int64_t x, int64_t y, int64_t columns, int64_t rows) const {
  Picture part(columns, rows);
  for (int64_t row = 0; row < rows; ++row) std::copy_n(&pixels[(y + row) * width + x], columns, &part.At(0, row));
  return part;
}

Picture RenderBackground(int64_t width, int64_t height, uint32_t seed) {
  Picture picture(width, height);
  for (int64_t y = 0; y < height; ++y) {
    for (int64_t x = 0; x < width; ++x) picture.At(x, y) = ToPixel(BackgroundGrey(x, y, seed));
  }
  return picture;
}

double BackgroundGrey(double x, double y, uint32_t seed) { return Texture(x, y, seed, 2, 8); }

Picture Render(const Workpiece& workpiece) {
  Picture picture(workpiece.width, workpiece.height);
  Place(picture, workpiece, {Centre(workpiece.width), Centre(workpiece.height)});
  return picture;
}

void Place(Picture& scene, const Workpiece& workpiece, Pose pose, Lighting lighting) {
  const double cosine = std::cos(Radians(pose.angle));
  const double sine = std::sin(Radians(pose.angle));
  const double halfWidth = Centre(workpiece.width) + kRim;
  const double halfHeight = Centre(workpiece.height) + kRim;
  // Half the bounding box of the turned rectangle, plus 1 to make up for rounding and the
  // exclusive loop end. A 64 x 64 workpiece has half sides of 34.5 with its rim; at 45 degrees it
  // reaches 48.79 + 1.
  const double reachX = std::abs(cosine) * halfWidth + std::abs(sine) * halfHeight + 1;
  const double reachY = std::abs(sine) * halfWidth + std::abs(cosine) * halfHeight + 1;
  // Clamping to 0..size leaves an empty loop for a workpiece wholly outside the scene.
  const auto clipped = [](double value, int64_t size) { return std::clamp<int64_t>(std::llround(value), 0, size); };
  for (int64_t y = clipped(pose.y - reachY, scene.height); y < clipped(pose.y + reachY, scene.height); ++y) {
    for (int64_t x = clipped(pose.x - reachX, scene.width); x < clipped(pose.x + reachX, scene.width); ++x) {
      // Going from scene to workpiece gives every covered pixel a value; the forward direction
      // could leave holes. With y pointing down, these signs turn the workpiece counter-clockwise
      // on screen.
      const double u = (x - pose.x) * cosine - (y - pose.y) * sine;
      const double v = (x - pose.x) * sine + (y - pose.y) * cosine;
      if (std::abs(u) > halfWidth || std::abs(v) > halfHeight) continue;
      scene.At(x, y) = ToPixel(lighting.gain * WorkpieceGrey(workpiece, u, v) + lighting.offset);
    }
  }
}

Pose PoseOfPoint(const Workpiece& workpiece, Pose pose, double x, double y) {
  const double cosine = std::cos(Radians(pose.angle));
  const double sine = std::sin(Radians(pose.angle));
  const double u = x - Centre(workpiece.width);
  const double v = y - Centre(workpiece.height);
  // For a 64 x 64 workpiece at (100, 100) turned by 90 degrees, the point (41.5, 31.5) has u = 10
  // and v = 0 and lands at (100, 90), above the centre.
  return {pose.x + u * cosine + v * sine, pose.y - u * sine + v * cosine, pose.angle};
}

// remainder yields -180..180: 350 and 10 differ by 340, which becomes -20 and then 20.
double AngleDistance(double first, double second) { return std::abs(std::remainder(first - second, 360.0)); }

Picture ReducedByFour(const Picture& fine, int64_t left, int64_t top, int64_t width, int64_t height, int64_t phaseX,
                      int64_t phaseY) {
  constexpr int64_t kFactor = 4;
  Picture reduced(width, height);
  for (int64_t y = 0; y < height; ++y) {
    for (int64_t x = 0; x < width; ++x) {
      int sum = 0;
      for (int64_t v = 0; v < kFactor; ++v) {
        for (int64_t u = 0; u < kFactor; ++u) {
          // With left = 2, x = 0 and phaseX = 1 the columns are 9 to 12.
          const int64_t column = std::clamp<int64_t>(kFactor * (left + x) + phaseX + u, 0, fine.width - 1);
          const int64_t row = std::clamp<int64_t>(kFactor * (top + y) + phaseY + v, 0, fine.height - 1);
          sum += fine.At(column, row);
        }
      }
      // Adding 8 before dividing by 16 rounds to nearest, halves upwards: a sum of 24 gives 2.
      reduced.At(x, y) = static_cast<uint8_t>((sum + kFactor * kFactor / 2) / (kFactor * kFactor));
    }
  }
  return reduced;
}

}  // namespace kov::test
