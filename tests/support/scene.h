// Test scenes computed from a formula at exact poses. They share no code with the library's own warps, so that an
// error of sign or of half a pixel there cannot cancel out.
#pragma once

#include <cstdint>
#include <vector>

namespace kov::test {

// 8-bit pixels in packed rows.
struct Picture {
  int64_t width = 0;
  int64_t height = 0;
  std::vector<uint8_t> pixels;

  Picture() = default;
  Picture(int64_t columns, int64_t rows, uint8_t grey = 0);

  uint8_t& At(int64_t x, int64_t y) { return pixels[y * width + x]; }
  uint8_t At(int64_t x, int64_t y) const { return pixels[y * width + x]; }
  Picture Crop(int64_t x, int64_t y, int64_t columns, int64_t rows) const;
  bool operator==(const Picture&) const = default;
};

// A rectangle of smooth texture without symmetry; the seed selects the texture.
struct Workpiece {
  int64_t width = 64;
  int64_t height = 64;
  uint32_t seed = 1;
  double grain = 6;  // size in pixels of the finest detail
};

// Where the centre of a workpiece lies, and how far it is turned counter-clockwise on screen, in degrees.
struct Pose {
  double x = 0;
  double y = 0;
  double angle = 0;
};

// grey = gain * grey + offset. A workpiece's own greys lie within 28..228.
struct Lighting {
  double gain = 1;
  double offset = 0;
};

// Texture of equal strength at every scale from 2 to 256 pixels, as in a photograph.
Picture RenderBackground(int64_t width, int64_t height, uint32_t seed = 0);
// The grey of that texture at a point of the plane, so that a part of it can be drawn again a fraction of a pixel
// aside: pixel (x, y) of RenderBackground shows the point (x, y).
double BackgroundGrey(double x, double y, uint32_t seed = 0);

// What a camera sees of a picture four times finer: each pixel the mean of 4 x 4 of its pixels, those from
// (4 * (left + x) + phaseX, 4 * (top + y) + phaseY) on, so that a phase of 1 to 3 moves the scene by a quarter pixel
// each. Beyond the fine picture its edge pixels repeat.
Picture ReducedByFour(const Picture& fine, int64_t left, int64_t top, int64_t width, int64_t height, int64_t phaseX = 0,
                      int64_t phaseY = 0);

// The workpiece upright and alone, as a model is taught; its centre is ((width - 1) / 2, (height - 1) / 2).
Picture Render(const Workpiece& workpiece);

// Draws the workpiece and a rim of 3 pixels of its texture, so that a model's edge pixels never meet the background.
void Place(Picture& scene, const Workpiece& workpiece, Pose pose, Lighting lighting = {});

// Where a point of Render's picture comes to lie when the workpiece is placed at the pose.
Pose PoseOfPoint(const Workpiece& workpiece, Pose pose, double x, double y);

// The shorter way round between two angles, 0..180 degrees.
double AngleDistance(double first, double second);

}  // namespace kov::test
