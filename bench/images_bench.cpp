// Times loading and saving image files against a widely used image library, side by side in one run, and prints
// each as a multiple of that library's time for the same file. Goal: at most 1.5 times. The files are written by the
// other library, so that neither side reads only what it wrote itself. Each is loaded as grey, as a search needs it;
// the other library's grey of a colour file is its own, so our pixels are compared with its colours turned into grey
// by the luma weights. Fails if they differ, never because of a time.
//
// Usage: images_bench [--once]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "kov/kov.h"
#include "support/temporary_folder.h"

namespace kov::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSide = 2048;
constexpr int kRounds = 5;
constexpr double kGoal = 1.5;
constexpr int kJpegQuality = 95;

// A camera's view of a lit part: smooth shading, edges, and a little noise, in colour.
cv::Mat Scene() {
  cv::Mat scene(kSide, kSide, CV_8UC3);
  uint32_t noise = 12345;
  for (int y = 0; y < kSide; ++y) {
    auto* row = scene.ptr<uint8_t>(y);
    for (int x = 0; x < kSide; ++x) {
      noise = noise * 1664525 + 1013904223;
      const double shade = 100 + 60 * std::sin(x / 97.0) * std::cos(y / 131.0);
      constexpr int kCentre = kSide / 2;
      constexpr double kRadius = kSide / 3.0;
      constexpr int kTile = 64;
      const bool part = std::hypot(x - kCentre, y - kCentre) < kRadius && (x / kTile + y / kTile) % 5 != 0;
      const double level = shade + (part ? 70 : 0) + static_cast<int>(noise >> 28) - 8;
      for (int band = 0; band < 3; ++band) {
        row[3 * x + band] = cv::saturate_cast<uint8_t>(level * (0.8 + 0.2 * band));
      }
    }
  }
  return scene;
}

double Milliseconds(const std::function<void()>& work) {
  const Clock::time_point start = Clock::now();
  work();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Timing {
  double ours = 1e300;
  double theirs = 1e300;
};

// Best of some rounds, the two sides taking turns, so that a change in the machine's load falls on both alike.
Timing BestOf(int rounds, const std::function<void()>& ours, const std::function<void()>& theirs) {
  Timing best;
  for (int round = 0; round < rounds; ++round) {
    best.ours = std::min(best.ours, Milliseconds(ours));
    best.theirs = std::min(best.theirs, Milliseconds(theirs));
  }
  return best;
}

std::vector<uint8_t> PixelsOf(KovId image) {
  std::vector<uint8_t> pixels(static_cast<size_t>(KovImageWidth(image) * KovImageHeight(image)));
  KovImageGet(image, pixels.data(), KovImageWidth(image));
  return pixels;
}

// The other library's pixels of a file: its greys, or the greys of its colours, rounded half up.
cv::Mat GreyOf(const cv::Mat& pixels) {
  if (pixels.channels() == 1) return pixels;
  cv::Mat grey(pixels.rows, pixels.cols, CV_8UC1);
  for (int y = 0; y < pixels.rows; ++y) {
    for (int x = 0; x < pixels.cols; ++x) {
      const cv::Vec3b& bgr = pixels.at<cv::Vec3b>(y, x);
      grey.at<uint8_t>(y, x) = static_cast<uint8_t>(std::floor(0.299 * bgr[2] + 0.587 * bgr[1] + 0.114 * bgr[0] + 0.5));
    }
  }
  return grey;
}

int LargestDifference(const std::vector<uint8_t>& ours, const cv::Mat& theirs) {
  int largest = 0;
  for (int y = 0; y < theirs.rows; ++y) {
    for (int x = 0; x < theirs.cols; ++x) {
      largest = std::max(largest, std::abs(ours[static_cast<size_t>(y) * theirs.cols + x] - theirs.at<uint8_t>(y, x)));
    }
  }
  return largest;
}

struct Row {
  std::string name;
  Timing timing;
  int difference;  // grey levels
};

void PrintRow(const Row& row) {
  const double ratio = row.timing.ours / row.timing.theirs;
  std::printf("%-28s %9.1f %9.1f %7.2f  %-6s %5d\n", row.name.c_str(), row.timing.ours, row.timing.theirs, ratio,
              ratio <= kGoal ? "met" : "missed", row.difference);
}

Row TimeLoad(const std::string& name, const std::string& path, int rounds) {
  KovId loaded = K_NULL;
  cv::Mat grey;
  const Timing timing = BestOf(
      rounds,
      [&] {
        KovImageFree(loaded);
        loaded = KovImageLoad(path.c_str());
      },
      [&] { grey = cv::imread(path, cv::IMREAD_GRAYSCALE); });
  if (loaded == K_NULL || grey.empty()) {
    std::fprintf(stderr, "%s: not loaded (%s)\n", name.c_str(), KovErrorMessage());
    std::exit(1);
  }
  Row row{name, timing, LargestDifference(PixelsOf(loaded), GreyOf(cv::imread(path, cv::IMREAD_UNCHANGED)))};
  KovImageFree(loaded);
  return row;
}

Row TimeSave(const std::string& folder, const cv::Mat& grey, int rounds) {
  const KovId image = KovImageAlloc(grey.cols, grey.rows);
  KovImagePut(image, grey.ptr<uint8_t>(0), static_cast<int64_t>(grey.step));
  const std::string ours = folder + "/saved-by-us.png";
  const std::string theirs = folder + "/saved-by-them.png";
  const Timing timing = BestOf(
      rounds, [&] { KovImageSave(image, ours.c_str()); }, [&] { cv::imwrite(theirs, grey); });
  KovImageFree(image);
  // What we wrote, read by them, against what they wrote, read by us.
  const KovId loaded = KovImageLoad(theirs.c_str());
  Row row{"save grey PNG", timing, LargestDifference(PixelsOf(loaded), cv::imread(ours, cv::IMREAD_GRAYSCALE))};
  KovImageFree(loaded);
  return row;
}

}  // namespace
}  // namespace kov::test

int main(int argc, char** argv) {
  using namespace kov::test;
  const int rounds = argc > 1 && std::string_view(argv[1]) == "--once" ? 1 : kRounds;
  KovSetWorkerCount(1);
  const TemporaryFolder folder;
  const std::string at = folder.Path().string();
  const cv::Mat scene = Scene();
  cv::Mat grey(kSide, kSide, CV_8UC1);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) grey.at<uint8_t>(y, x) = scene.at<cv::Vec3b>(y, x)[1];
  }
  cv::imwrite(at + "/colour.jpg", scene, {cv::IMWRITE_JPEG_QUALITY, kJpegQuality});
  cv::imwrite(at + "/progressive.jpg", scene,
              {cv::IMWRITE_JPEG_QUALITY, kJpegQuality, cv::IMWRITE_JPEG_PROGRESSIVE, 1});
  cv::imwrite(at + "/colour.bmp", scene);
  cv::imwrite(at + "/colour.png", scene);
  cv::imwrite(at + "/grey.pgm", grey);

  std::printf("%d x %d, best of %d, ms       %9s %9s %7s  %-6s %5s\n", kSide, kSide, rounds, "ours", "theirs", "ratio",
              "goal", "diff");
  const std::vector<Row> rows = {
      TimeSave(at, grey, rounds),
      TimeLoad("load colour JPEG", at + "/colour.jpg", rounds),
      TimeLoad("load progressive JPEG", at + "/progressive.jpg", rounds),
      TimeLoad("load 24-bit BMP", at + "/colour.bmp", rounds),
      TimeLoad("load colour PNG", at + "/colour.png", rounds),
      TimeLoad("load grey PGM", at + "/grey.pgm", rounds),
  };
  bool pixelsAgree = true;
  for (const Row& row : rows) {
    PrintRow(row);
    pixelsAgree &= row.difference == 0;
  }
  return pixelsAgree ? 0 : 1;
}
