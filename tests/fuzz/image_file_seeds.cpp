// Writes small image files of every kind that loads into the folder that it is given.

#include <filesystem>
#include <map>
#include <string>

#include "host/image_bytes.h"
#include "kov/kov.h"
#include "support/seed_writer.h"

namespace kov::test {
namespace {

// Rows of `width` bytes, each after the PNG filter byte that leaves it as it is.
std::string UnfilteredRows(int64_t width, int64_t height, uint8_t start) {
  std::string rows;
  for (int64_t y = 0; y < height; ++y) {
    rows += '\0';
    for (int64_t x = 0; x < width; ++x) rows += static_cast<char>(start + 37 * (x + 3 * y));
  }
  return rows;
}

std::map<std::string, std::string> Seeds() {
  std::vector<uint8_t> grey(16 * 8);
  for (size_t at = 0; at < grey.size(); ++at) grey[at] = static_cast<uint8_t>(at * 7);
  std::vector<uint8_t> texture(3 * 32 * 16);
  for (size_t at = 0; at < texture.size(); ++at) texture[at] = static_cast<uint8_t>((at % 96) * (at / 96) ^ at);
  constexpr size_t kShadedSide = 1024;
  std::vector<uint8_t> shaded(3 * kShadedSide * kShadedSide);
  for (size_t at = 0; at < shaded.size(); ++at) {
    const size_t x = at % (3 * kShadedSide) / 3;
    const size_t y = at / (3 * kShadedSide);
    shaded[at] = static_cast<uint8_t>((x + y) / 7 + at % 3 * 40);
  }
  const std::vector<jpeg_scan_info> eachComponentInTurn = {{1, {1}, 0, 0, 0, 0},  {1, {2}, 0, 0, 0, 0},
                                                           {1, {0}, 0, 0, 0, 0},  {1, {0}, 1, 63, 0, 0},
                                                           {1, {1}, 1, 63, 0, 0}, {1, {2}, 1, 63, 0, 0}};
  const std::vector<jpeg_scan_info> eachComponentWhole = {
      {1, {0}, 0, 63, 0, 0}, {1, {1}, 0, 63, 0, 0}, {1, {2}, 0, 63, 0, 0}};
  const std::string palette("\x10\x20\x30\x00\x90\xA0\xB0\x00\xF0\x00\x80\x00", 12);  // blue, green, red, 0
  return {
      {"grey.png", Png({5, 4}, Deflated(UnfilteredRows(5, 4, 1)))},
      {"colour.png", Png({3, 2, 8, 2}, Deflated(UnfilteredRows(9, 2, 5)))},
      {"palette.png", Png({4, 2, 8, 3}, Deflated(std::string("\0\0\1\2\1\0\2\1\0\2", 10)),
                          PngChunk("PLTE", std::string_view("\x10\x20\x30\x90\xA0\xB0\xF0\x00\x80", 9)))},
      {"grey.jpg", Jpeg(16, 8, grey)},
      {"colour.jpg", Jpeg(16, 4, grey, {.bands = 3, .restartInterval = 0})},
      {"progressive.jpg",
       Jpeg(16, 8, grey, {.scans = {{1, {0}, 0, 0, 0, 1}, {1, {0}, 1, 63, 0, 0}, {1, {0}, 0, 0, 1, 0}}})},
      // Colours of a scan for each component, whose chroma has a sixteenth of the luma's blocks: 1024 x 1024 pixels in
      // 11 KB, so that a frame that says more than 32768 pixels across or down, up to the largest that a frame may say,
      // has chroma that the file could fill and luma coefficients of more than 64 MB; and a component may lose its
      // scans.
      {"sampled.jpg", Jpeg(kShadedSide, kShadedSide, shaded,
                           {.bands = 3, .restartInterval = 0, .lumaSampling = 4, .scans = eachComponentInTurn})},
      {"scans.jpg", Jpeg(32, 16, texture, {.bands = 3, .restartInterval = 0, .scans = eachComponentWhole})},
      {"interlaced.png", Png({3, 3, 8, 0, 1}, Deflated(std::string("\0\1\0\3\0\7\x09\0\2\0\x08\0\4\5\6", 15)))},
      {"palette.bmp", Bmp(3, 2, 8, palette, std::string("\0\1\2\0\2\1\0\0", 8))},
      {"colour.bmp", Bmp(2, 2, 24, "", std::string("\1\2\3\4\5\6\0\0\7\x08\x09\x0A\x0B\x0C\0\0", 16))},
      {"bits.bmp", Bmp(9, 2, 1, palette.substr(0, 8), std::string("\xA5\x80\0\0\x5A\x00\0\0", 8))},
      {"grey.pgm", "P5\n4 3\n255\n" + std::string("\0\x10\x20\x30\x40\x50\x60\x70\x80\x90\xA0\xFF", 12)},
      {"fifteen.pgm", "P5 2 2 15 " + std::string("\0\5\x0A\x0F", 4)},
  };
}

}  // namespace
}  // namespace kov::test

int main(int argc, char** argv) {
  return kov::test::WriteSeeds(argc, argv, kov::test::Seeds(), [](const std::filesystem::path& path) {
    const KovId image = KovImageLoad(path.c_str());
    if (image == K_NULL) return false;
    KovImageFree(image);
    return true;
  });
}
