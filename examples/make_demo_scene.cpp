// Draws the two images of the demo: one bracket to teach from, and a conveyor belt with several of them.

#include <kov/kov.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <vector>

namespace {

// The position of the plate's origin in pixels, its counter-clockwise turn, and its grey at that
// origin.
struct Bracket {
  double x;
  double y;
  double degrees;
  double brightness;
};

// Both give the distance to a shape's outline, negative inside.
double ToCircle(double x, double y, double radius) { return std::hypot(x, y) - radius; }

// The half sizes include the rounded corners. With 54, 19 and 8, the point (54, 0) gives beyondX 8
// and beyondY -11, hence 8 - 8 + 0 = 0, on the outline; the centre gives -8 - 11 = -19, the way to
// the nearest side.
double ToRoundedBox(double x, double y, double halfWidth, double halfHeight, double radius) {
  const double beyondX = std::abs(x) - halfWidth + radius;
  const double beyondY = std::abs(y) - halfHeight + radius;
  return ToCircle(std::max(beyondX, 0.0), std::max(beyondY, 0.0), radius) + std::min(std::max(beyondX, beyondY), 0.0);
}

// An L-shaped plate with two holes and a slot.
double ToBracket(double x, double y) {
  const double plate = std::min(ToRoundedBox(x, y - 24, 54, 19, 8), ToRoundedBox(x + 33, y, 21, 43, 14));
  const double holes = std::min(ToCircle(x + 33, y + 23, 10), ToCircle(x + 33, y - 24, 6));
  // min joins shapes; max with a negated distance cuts one out.
  return std::max({plate, -holes, -ToRoundedBox(x - 21, y - 24, 21, 6, 6)});
}

double GreyAt(double x, double y, const std::vector<Bracket>& brackets) {
  double grey = 52 + 4 * std::sin(x * 0.9) + 8 * std::sin(y * 0.011 + x * 0.004);
  for (const Bracket& bracket : brackets) {
    const double radians = bracket.degrees * std::numbers::pi / 180;
    // Turns the pixel back into the plate's own axes. As y points down, positive degrees appear
    // counter-clockwise.
    const double u = (x - bracket.x) * std::cos(radians) - (y - bracket.y) * std::sin(radians);
    const double v = (x - bracket.x) * std::sin(radians) + (y - bracket.y) * std::cos(radians);
    // Softens the edge over two pixels: 1 outside gives 0, the outline 0.5, and 1 inside gives 1.
    const double coverage = std::clamp(0.5 - ToBracket(u, v) / 2, 0.0, 1.0);
    grey += coverage * (bracket.brightness + 0.25 * u - grey);
  }
  return grey;
}

bool SaveScene(const char* file, int width, int height, const std::vector<Bracket>& brackets) {
  // A fixed seed makes each run draw the same noise, from -4 to 4.
  std::minstd_rand noise(width);
  std::vector<uint8_t> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double grey = GreyAt(x, y, brackets) + static_cast<double>(noise() % 9) - 4;
      // Clamped first, since converting a double that is out of range is undefined.
      pixels.push_back(static_cast<uint8_t>(std::clamp(grey, 0.0, 255.0)));
    }
  }
  // The image uses the vector's memory, so it is freed before pixels goes.
  const KovId image = KovImageWrap(pixels.data(), width, height, width);
  KovImageSave(image, file);
  // Read before KovImageFree, which would reset the error.
  const bool saved = KovErrorCode() == K_ERROR_NONE;
  if (!saved) std::fprintf(stderr, "make_demo_scene: %s\n", KovErrorMessage());
  KovImageFree(image);
  return saved;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("Usage: make_demo_scene SAMPLE.png BELT.png\n", stderr);
    return 2;
  }
  const std::vector<Bracket> sample = {{127.5, 127.5, 0, 190}};
  const std::vector<Bracket> belt = {{130.25, 130.50, 0, 190},     {380.70, 150.10, 32.5, 215},
                                     {660.40, 125.80, 118, 160},   {215.00, 355.30, 201.3, 175},
                                     {505.60, 365.90, 287.7, 205}, {785.15, 340.45, 341, 140}};
  // The columns match those of find_pattern, for comparison.
  std::printf("Placed on the belt:\n%4s %10s %10s %8s\n", "", "x", "y", "angle");
  for (const Bracket& bracket : belt)
    std::printf("%4s %10.2f %10.2f %8.2f\n", "", bracket.x, bracket.y, bracket.degrees);
  return SaveScene(argv[1], 256, 256, sample) && SaveScene(argv[2], 920, 490, belt) ? 0 : 1;
}
