// Binary PGM files of 8-bit samples, read by our own code: the header is checked against the file first.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "host/images/image_formats.h"

namespace kov::host {
namespace {

constexpr int64_t kLargestSize = std::numeric_limits<int32_t>::max();
constexpr int64_t kLargestSample = 255;
constexpr int64_t kBlockBytes = 1 << 20;

bool IsSpace(int character) { return character != EOF && std::isspace(static_cast<unsigned char>(character)) != 0; }
bool IsDigit(int character) { return character >= '0' && character <= '9'; }

int Peek(ImageFile& file) { return std::ungetc(file.ReadByte(), file.Stream()); }

// A comment runs from '#' to the end of its line, and stands for the blank that ends it.
int SkipComment(ImageFile& file, int character) {
  if (character != '#') return character;
  while (character != EOF && character != '\n' && character != '\r') character = file.ReadByte();
  return character;
}

// A number of the header, after blanks and comments, and the blank that ends it; a comment right after the number is
// skipped, and its line end is that blank. Larger numbers than `largest` are refused, before they could overflow.
int64_t ReadNumber(ImageFile& file, int64_t largest, int& after) {
  int character = SkipComment(file, file.ReadByte());
  while (IsSpace(character)) character = SkipComment(file, file.ReadByte());
  RequireOfImage(IsDigit(character));
  int64_t number = 0;
  for (; IsDigit(character); character = file.ReadByte()) {
    number = number * 10 + (character - '0');
    RequireOfImage(number <= largest);
  }
  after = SkipComment(file, character);
  return number;
}

}  // namespace

DecodedFile ReadPgm(ImageFile& file, ReadDepth depth) {
  RequireOfImage(file.ReadByte() == 'P' && file.ReadByte() == '5' && (IsSpace(Peek(file)) || Peek(file) == '#'));
  int after = 0;
  const int64_t width = ReadNumber(file, kLargestSize, after);
  RequireOfImage(IsSpace(after));
  const int64_t height = ReadNumber(file, kLargestSize, after);
  RequireOfImage(IsSpace(after));
  // Larger samples take two bytes, which we do not read.
  const int64_t largestSample = ReadNumber(file, kLargestSample, after);
  // One blank ends the header; the samples follow it.
  RequireOfImage(IsSpace(after) && width > 0 && height > 0 && largestSample > 0);
  const int64_t start = std::ftell(file.Stream());
  RequireOfImage(start > 0 && width <= (file.Size() - start) / height);

  DecodedFile decoded{.format = View{.width = width, .height = height, .bands = 1}};
  if (depth == ReadDepth::kHeader) return decoded;
  DecodedRows& rows = decoded.rows.emplace(width, height, 1);
  // Rows are read in blocks, as a read for each row would cost more than the copy into place.
  const int64_t rowsPerBlock = std::clamp<int64_t>(kBlockBytes / width, 1, height);
  std::vector<uint8_t> block(rowsPerBlock * width);
  for (int64_t first = 0; first < height; first += rowsPerBlock) {
    const int64_t count = std::min(rowsPerBlock, height - first);
    const std::span<uint8_t> samples = std::span(block).first(count * width);
    RequireOfImage(file.Read(samples) == samples.size());
    // A sample above the largest one that the header allows means that the header does not fit the file.
    if (largestSample < kLargestSample) {
      RequireOfImage(std::ranges::all_of(samples, [&](uint8_t sample) { return sample <= largestSample; }));
    }
    for (int64_t row = 0; row < count; ++row) std::memcpy(rows.Row(first + row), &block[row * width], width);
  }
  return decoded;
}

}  // namespace kov::host
