// Uncompressed BMP files, read by our own code: the header is checked against the file before any pixel is read.
#include <algorithm>
#include <array>
#include <bit>
#include <vector>

#include "host/images/image_formats.h"
#include "host/images/pixels.h"

namespace kov::host {
namespace {

constexpr int64_t kFileHeaderBytes = 14;
constexpr int64_t kOldInfoBytes = 12;  // the oldest header: 16-bit sizes, palettes of three bytes
constexpr int64_t kInfoBytes = 40;
constexpr int64_t kMaskBytes = 12;
constexpr std::array kKnownInfoBytes = {kOldInfoBytes, kInfoBytes,   int64_t{52},
                                        int64_t{56},   int64_t{108}, int64_t{124}};
constexpr int64_t kLongestHeader = kFileHeaderBytes + 124 + kMaskBytes + 256 * 4;
constexpr uint32_t kUncompressed = 0;
constexpr uint32_t kBitFields = 3;
constexpr int64_t kBlockBytes = 1 << 20;

// Little-endian fields of the header; past its end they read as zero, which no check passes.
struct HeaderBytes {
  std::vector<uint8_t> bytes;

  uint32_t U16(int64_t at) const { return Byte(at) | Byte(at + 1) << 8; }
  uint32_t U32(int64_t at) const { return U16(at) | U16(at + 2) << 16; }
  int64_t I32(int64_t at) const { return static_cast<int32_t>(U32(at)); }
  uint32_t Byte(int64_t at) const { return at < std::ssize(bytes) ? bytes[at] : 0; }
};

// Where the bits of one band lie in a pixel of 16 or 32 bits.
struct Mask {
  uint32_t bits;
  int shift;
  int count;

  explicit Mask(uint32_t mask) : bits(mask), shift(std::countr_zero(mask)), count(std::popcount(mask)) {
    // A band of up to 8 bits in one run; anything else is no mask that a writer means.
    RequireOfImage(count > 0 && count <= 8 && std::countr_one(mask >> shift) == count);
  }
  // The band's value in 8 bits, its bits repeated into the low ones as 8-bit writers round them.
  uint8_t Of(uint32_t pixel) const {
    const uint32_t value = (pixel & bits) >> shift;
    uint32_t wide = 0;
    for (int at = 8 - count; at > -count; at -= count) wide |= at >= 0 ? value << at : value >> -at;
    return static_cast<uint8_t>(wide);
  }
};

struct BmpHeader {
  int64_t width = 0;
  int64_t height = 0;
  bool bottomUp = true;
  int64_t bits = 0;
  int64_t dataOffset = 0;
  int64_t rowBytes = 0;           // of the pixels alone
  int64_t stride = 0;             // with the padding to four bytes
  std::vector<Mask> masks;        // red, green, blue; for 16 and 32 bits
  std::vector<uint32_t> palette;  // 0xRRGGBB; for up to 8 bits
};

std::vector<uint32_t> ReadPalette(const HeaderBytes& header, int64_t from, int64_t bits, int64_t entryBytes,
                                  int64_t dataOffset, uint32_t colorsUsed) {
  const int64_t room = (dataOffset - from) / entryBytes;
  const int64_t count = std::min<int64_t>(colorsUsed != 0 ? colorsUsed : int64_t{1} << bits, room);
  RequireOfImage(count > 0 && count <= int64_t{1} << bits);
  std::vector<uint32_t> palette(count);
  for (int64_t i = 0; i < count; ++i) {
    const int64_t at = from + i * entryBytes;
    palette[i] = header.Byte(at + 2) << 16 | header.Byte(at + 1) << 8 | header.Byte(at);
  }
  return palette;
}

BmpHeader ParseHeader(ImageFile& file) {
  HeaderBytes header{std::vector<uint8_t>(std::min(file.Size(), kLongestHeader))};
  RequireOfImage(file.Read(header.bytes) == header.bytes.size());
  const int64_t infoBytes = header.U32(kFileHeaderBytes);
  RequireOfImage(header.U16(0) == ('B' | 'M' << 8) && std::ranges::count(kKnownInfoBytes, infoBytes) == 1);
  const bool old = infoBytes == kOldInfoBytes;
  constexpr int64_t kAt = kFileHeaderBytes + 4;  // the fields after the header's size

  BmpHeader bmp;
  bmp.dataOffset = header.U32(10);
  bmp.width = old ? header.U16(kAt) : header.I32(kAt);
  const int64_t height = old ? header.U16(kAt + 2) : header.I32(kAt + 4);
  bmp.bottomUp = height > 0;
  bmp.height = std::abs(height);
  const int64_t planes = header.U16(old ? kAt + 4 : kAt + 8);
  bmp.bits = header.U16(old ? kAt + 6 : kAt + 10);
  const uint32_t compression = old ? kUncompressed : header.U32(kAt + 12);
  RequireOfImage(bmp.width > 0 && bmp.height > 0 && planes == 1);
  RequireOfImage(std::ranges::count(std::array{1, 4, 8, 16, 24, 32}, bmp.bits) == 1 && (!old || bmp.bits <= 24));
  RequireOfImage(compression == kUncompressed || (compression == kBitFields && (bmp.bits == 16 || bmp.bits == 32)));

  // The masks of a 40-byte header follow it; longer headers hold them at the same place.
  const bool masksFollow = compression == kBitFields && infoBytes == kInfoBytes;
  const int64_t headerEnd = kFileHeaderBytes + infoBytes + (masksFollow ? kMaskBytes : 0);
  RequireOfImage(bmp.dataOffset >= headerEnd && bmp.dataOffset <= file.Size());
  constexpr int64_t kMasksAt = kFileHeaderBytes + kInfoBytes;
  if (compression == kBitFields) {
    bmp.masks = {Mask(header.U32(kMasksAt)), Mask(header.U32(kMasksAt + 4)), Mask(header.U32(kMasksAt + 8))};
  } else if (bmp.bits == 16) {
    bmp.masks = {Mask(0x7C00), Mask(0x03E0), Mask(0x001F)};
  } else if (bmp.bits == 32) {
    bmp.masks = {Mask(0xFF0000), Mask(0xFF00), Mask(0xFF)};
  }
  if (bmp.bits <= 8) {
    const uint32_t colorsUsed = old ? 0 : header.U32(kAt + 28);
    bmp.palette = ReadPalette(header, headerEnd, bmp.bits, old ? 3 : 4, bmp.dataOffset, colorsUsed);
  }

  // Every row must be in the file, and every row but the last with its padding, which some writers leave out.
  bmp.rowBytes = (bmp.width * bmp.bits + 7) / 8;
  bmp.stride = (bmp.rowBytes + 3) / 4 * 4;
  const int64_t pixelBytes = file.Size() - bmp.dataOffset;
  RequireOfImage(bmp.rowBytes <= pixelBytes &&
                 (bmp.height == 1 || bmp.stride <= (pixelBytes - bmp.rowBytes) / (bmp.height - 1)));
  return bmp;
}

void DecodeRow(const BmpHeader& bmp, const uint8_t* from, uint8_t* to) {
  if (bmp.bits == 24) {
    for (int64_t x = 0; x < bmp.width; ++x) {
      to[3 * x] = from[3 * x + 2];
      to[3 * x + 1] = from[3 * x + 1];
      to[3 * x + 2] = from[3 * x];
    }
    return;
  }
  const auto put = [&](int64_t x, uint32_t rgb) {
    to[3 * x] = static_cast<uint8_t>(rgb >> 16);
    to[3 * x + 1] = static_cast<uint8_t>(rgb >> 8);
    to[3 * x + 2] = static_cast<uint8_t>(rgb);
  };
  for (int64_t x = 0; x < bmp.width; ++x) {
    if (bmp.bits <= 8) {
      const int64_t bit = x * bmp.bits;
      const uint32_t index = from[bit / 8] >> (8 - bmp.bits - bit % 8) & ((1U << bmp.bits) - 1);
      RequireOfImage(index < bmp.palette.size());
      put(x, bmp.palette[index]);
    } else {
      const int64_t bytes = bmp.bits / 8;
      uint32_t pixel = 0;
      for (int64_t i = bytes - 1; i >= 0; --i) pixel = pixel << 8 | from[bytes * x + i];
      for (int band = 0; band < kMaxBands; ++band) to[3 * x + band] = bmp.masks[band].Of(pixel);
    }
  }
}

// Into rows of colours, or of grey through `colours`; 24 bits are turned into grey as they are stored.
void PutRow(const BmpHeader& bmp, const uint8_t* from, DecodedRows& rows, int64_t y, std::vector<uint8_t>& colours) {
  if (rows.Bands() == kMaxBands) return DecodeRow(bmp, from, rows.Row(y));
  if (bmp.bits == 24) return GreyOfColours(from, bmp.width, rows.Row(y), BandOrder::kBgr);
  DecodeRow(bmp, from, colours.data());
  GreyOfColours(colours.data(), bmp.width, rows.Row(y));
}

}  // namespace

DecodedFile ReadBmp(ImageFile& file, ReadDepth depth) {
  const BmpHeader bmp = ParseHeader(file);
  DecodedFile decoded{.format = View{.width = bmp.width, .height = bmp.height, .bands = kMaxBands}};
  if (depth == ReadDepth::kHeader) return decoded;

  DecodedRows& rows = decoded.rows.emplace(bmp.width, bmp.height, depth == ReadDepth::kGreyPixels ? 1 : kMaxBands);
  std::vector<uint8_t> colours(rows.Bands() == 1 ? kMaxBands * bmp.width : 0);
  // Rows are read in blocks, as a read for each row would cost more than decoding it.
  const int64_t rowsPerBlock = std::clamp<int64_t>(kBlockBytes / bmp.stride, 1, bmp.height);
  std::vector<uint8_t> block(rowsPerBlock * bmp.stride);
  file.SeekTo(bmp.dataOffset);
  for (int64_t first = 0; first < bmp.height; first += rowsPerBlock) {
    const int64_t count = std::min(rowsPerBlock, bmp.height - first);
    // The last row may lack its padding.
    const int64_t bytes = (count - 1) * bmp.stride + (first + count < bmp.height ? bmp.stride : bmp.rowBytes);
    RequireOfImage(file.Read(std::span(block).first(bytes)) == static_cast<size_t>(bytes));
    for (int64_t row = first; row < first + count; ++row) {
      PutRow(bmp, &block[(row - first) * bmp.stride], rows, bmp.bottomUp ? bmp.height - 1 - row : row, colours);
    }
  }
  return decoded;
}

}  // namespace kov::host
