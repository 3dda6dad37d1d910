// PNG files, read as a stream, so that reading ends as soon as the file says more or less than its header.
#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <span>
#include <vector>

#include "host/images/files.h"
#include "host/images/image_formats.h"
#include "host/images/pixels.h"

namespace kov::host {
namespace {

constexpr size_t kPieceBytes = 64 * 1024;
constexpr int kLastInterlacePass = 6;
constexpr size_t kSignatureBytes = 8;
constexpr size_t kChunkHeadBytes = 8;  // length and type
constexpr size_t kChunkCrcBytes = 4;
constexpr uint8_t kAncillaryBit = 0x20;  // of a chunk type's first letter
// Deflate gives at most 258 bytes for 2 bits of its stream, so a file holds at most this many bytes of rows per byte.
constexpr int64_t kMostInflation = 1032;
// As wide as this loader read before it used the decoder library; the decoder's row buffers then stay within 512 MB.
constexpr png_uint_32 kWidestImage = png_uint_32{1} << 24;

// The library works round some damage and warns; a warning refuses the file as an error does.
[[noreturn]] void Stop(png_structp png, png_const_charp /*message*/) { png_longjmp(png, 1); }

// Where the pixels of a pass lie: the first column and the step to the next, and so for rows.
struct PassColumns {
  int64_t first;
  int64_t step;
};
struct PassLayout {
  PassColumns columns;
  int64_t firstRow;
  int64_t rowStep;

  bool Holds(int64_t y) const { return y >= firstRow && (y - firstRow) % rowStep == 0; }
};
constexpr std::array<PassLayout, kLastInterlacePass + 1> kPasses = {
    {{{0, 8}, 0, 8}, {{4, 8}, 0, 8}, {{0, 4}, 4, 8}, {{2, 4}, 0, 4}, {{0, 2}, 2, 4}, {{1, 2}, 0, 2}, {{0, 1}, 1, 2}}};

struct PngReading {
  ReadDepth depth;
  int64_t imageDataBytes;  // of the image data chunks that the file holds
  View format;
  bool headerRead = false;
  bool interlaced = false;
  bool palette = false;
  int64_t givenBands = 1;  // of the rows that the library gives: greys, indices or colours
  int paletteSize = 0;
  // For each index, the bytes of its colour, or its grey where the rows have one band.
  std::array<uint8_t, kMaxBands * 256> paletteEntries{};
  std::optional<DecodedRows> rows;
  int64_t lastRow = -1;
  int lastPass = -1;
  bool imageDataSeen = false;
  bool imageDataOver = false;  // a chunk of another kind followed the image data
  std::exception_ptr failure;  // of our own steps, which must not be thrown through the library

  bool Done() const { return imageDataOver || (headerRead && depth == ReadDepth::kHeader); }
  bool Complete() const {
    return imageDataOver && lastRow == format.height - 1 && lastPass == (interlaced ? kLastInterlacePass : 0);
  }
};

// Runs a step of a callback; whatever it throws stops the library and is thrown again once the library has returned.
template <typename Step>
void InCallback(png_structp png, Step step) {
  auto& reading = *static_cast<PngReading*>(png_get_progressive_ptr(png));
  try {
    step(reading);
  } catch (...) {
    reading.failure = std::current_exception();
  }
  if (reading.failure) Stop(png, nullptr);
}

// The image data must be able to hold every row before the decoder reserves its row buffers and the image is reserved:
// a header that claims more than the file's image data chunks could inflate to is refused at once, whatever it claims.
// Other chunks hold no pixel, and do not count.
void RequireRoomForRows(png_structp png, png_infop info, const PngReading& reading) {
  // The library has refused wider images, so that no product here overflows.
  RequireOfImage(reading.format.width <= kWidestImage);
  const int64_t bitsPerPixel = int64_t{png_get_bit_depth(png, info)} * png_get_channels(png, info);
  const int64_t rowBytes = (reading.format.width * bitsPerPixel + 7) / 8;
  const int64_t filterBytes = png_get_interlace_type(png, info) == PNG_INTERLACE_NONE ? 1 : 0;
  const int64_t leastInflated = (rowBytes + filterBytes) * reading.format.height;
  RequireOfImage((leastInflated + kMostInflation - 1) / kMostInflation <= reading.imageDataBytes);
}

// The palette's colours, or their greys where the rows have one band, for each index.
void KeepPalette(png_structp png, png_infop info, PngReading& reading, int64_t bands) {
  png_colorp colours = nullptr;
  RequireOfImage(png_get_PLTE(png, info, &colours, &reading.paletteSize) != 0 && reading.paletteSize > 0);
  for (int i = 0; i < reading.paletteSize; ++i) {
    reading.paletteEntries[kMaxBands * i] = colours[i].red;
    reading.paletteEntries[kMaxBands * i + 1] = colours[i].green;
    reading.paletteEntries[kMaxBands * i + 2] = colours[i].blue;
  }
  if (bands == 1) GreyOfColours(reading.paletteEntries.data(), reading.paletteSize, reading.paletteEntries.data());
}

void SetUpRows(png_structp png, png_infop info, PngReading& reading) {
  RequireRoomForRows(png, info, reading);
  const int depth = png_get_bit_depth(png, info);
  const int64_t bands = reading.depth == ReadDepth::kGreyPixels ? 1 : reading.format.bands;
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  if (reading.palette) {
    // Indices are checked against the palette here; the library would make up colours for those past its end.
    png_set_packing(png);
    KeepPalette(png, info, reading, bands);
  } else if (depth < 8) {
    png_set_expand_gray_1_2_4_to_8(png);
  }
  reading.interlaced = png_set_interlace_handling(png) > 1;
  png_read_update_info(png, info);

  reading.givenBands = reading.palette ? 1 : reading.format.bands;
  RequireOfImage(png_get_rowbytes(png, info) == static_cast<size_t>(reading.format.width * reading.givenBands));
  reading.rows.emplace(reading.format.width, reading.format.height, bands);
}

void OnHeader(png_structp png, png_infop info) {
  InCallback(png, [&](PngReading& reading) {
    const int colourType = png_get_color_type(png, info);
    reading.palette = colourType == PNG_COLOR_TYPE_PALETTE;
    reading.format = View{.width = png_get_image_width(png, info),
                          .height = png_get_image_height(png, info),
                          .bands = (colourType & PNG_COLOR_MASK_COLOR) != 0 ? kMaxBands : 1};
    reading.headerRead = true;
    if (reading.depth == ReadDepth::kHeader) {
      png_process_data_pause(png, 0);
      return;
    }
    SetUpRows(png, info, reading);
  });
}

// Puts the pixels of one pass of a row in place: greys or colours as they are, colours as their greys, indices as
// their palette's entries. The library gives a pass's row at the width of the image, each pixel at its column.
void PutRow(const PngReading& reading, const uint8_t* row, PassColumns columns, uint8_t* to) {
  const int64_t width = reading.format.width;
  const int64_t bands = reading.rows->Bands();
  if (reading.palette) {
    for (int64_t x = columns.first; x < width; x += columns.step) {
      RequireOfImage(row[x] < reading.paletteSize);
      std::memcpy(to + bands * x, &reading.paletteEntries[bands * row[x]], bands);
    }
  } else if (reading.givenBands != bands) {
    if (columns.step == 1) return GreyOfColours(row, width, to);
    for (int64_t x = columns.first; x < width; x += columns.step) GreyOfColours(row + kMaxBands * x, 1, to + x);
  } else if (columns.step == 1) {
    std::memcpy(to, row, width * bands);
  } else {
    for (int64_t x = columns.first; x < width; x += columns.step) std::memcpy(to + bands * x, row + bands * x, bands);
  }
}

// Rows come in order; an interlaced image gives all of them in each of its passes, those that a pass does not hold
// without pixels or with a copy of a row above them, for a blurred display. Only the pass's own rows are written, so
// that a file that holds only its first passes touches only their rows.
void OnRow(png_structp png, png_bytep row, png_uint_32 y, int pass) {
  InCallback(png, [&](PngReading& reading) {
    if (!reading.rows) return;
    reading.lastRow = y;
    reading.lastPass = pass;
    if (row == nullptr) return;
    if (!reading.interlaced) return PutRow(reading, row, {0, 1}, reading.rows->Row(y));
    const PassLayout& layout = kPasses.at(pass);
    if (layout.Holds(y)) PutRow(reading, row, layout.columns, reading.rows->Row(y));
  });
}

// The library's memory, so that running out of it is told from a damaged file.
struct PngMemory {
  bool exhausted = false;
};

png_voidp Allocate(png_structp png, png_alloc_size_t size) {
  void* memory = std::malloc(size);
  if (memory == nullptr) static_cast<PngMemory*>(png_get_mem_ptr(png))->exhausted = true;
  return memory;
}

void Free(png_structp /*png*/, png_voidp memory) { std::free(memory); }

struct PngReader {
  PngMemory memory;
  png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, Stop, Stop, &memory, Allocate, Free);
  png_infop info = png ? png_create_info_struct(png) : nullptr;

  PngReader() = default;
  ~PngReader() { png_destroy_read_struct(&png, &info, nullptr); }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;
};

uint32_t BigEndian32(const uint8_t* bytes) {
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

// Hands the library the next `count` bytes of the file, in pieces. False if the file ends first.
bool Pass(const PngReader& reader, ImageFile& file, const PngReading& reading, std::span<uint8_t> piece,
          uint64_t count) {
  while (count > 0 && !reading.Done()) {
    const size_t read = file.Read(piece.first(std::min<uint64_t>(count, piece.size())));
    if (read == 0) return false;
    png_process_data(reader.png, reader.info, piece.data(), read);
    count -= read;
  }
  return true;
}

// Feeds the file chunk by chunk, up to the first chunk after the image data. Chunks that the library may ignore, such
// as text and colour profiles, are passed over: we do not show them, and their checksums need not hold. What follows
// the image data holds no pixel either, so that a damaged end chunk loses nothing; nor does a stream that lacks its
// own checksum once every row is in, nor the end chunk itself. False if the library stopped or the file ended first.
bool Feed(const PngReader& reader, ImageFile& file, PngReading& reading, std::span<uint8_t> piece) {
  if (setjmp(png_jmpbuf(reader.png)) != 0) return false;
  png_set_user_limits(reader.png, kWidestImage, PNG_UINT_31_MAX);
  png_set_progressive_read_fn(reader.png, &reading, OnHeader, OnRow, nullptr);
  if (!Pass(reader, file, reading, piece, kSignatureBytes)) return false;
  int64_t position = kSignatureBytes;
  while (!reading.Done()) {
    std::array<uint8_t, kChunkHeadBytes> head{};
    const size_t headBytes = file.Read(head);
    // A file that ends right after its image data, or inside the head of the chunk after it, has lost no pixel.
    if (headBytes < head.size() && reading.imageDataSeen) {
      reading.imageDataOver = true;
      break;
    }
    if (headBytes != head.size()) return false;
    const uint64_t rest = uint64_t{BigEndian32(head.data())} + kChunkCrcBytes;
    position += kChunkHeadBytes + rest;
    const bool imageData = std::memcmp(&head[4], "IDAT", 4) == 0;
    if (reading.imageDataSeen && !imageData) {
      reading.imageDataOver = true;
    } else if ((head[4] & kAncillaryBit) != 0) {
      // Small chunks are read past, since a seek costs more than reading them, and a file may hold many.
      if (rest > piece.size() || file.Read(piece.first(rest)) != rest) file.SeekTo(position);
    } else {
      reading.imageDataSeen |= imageData;
      png_process_data(reader.png, reader.info, head.data(), head.size());
      if (!Pass(reader, file, reading, piece, rest)) return false;
    }
  }
  return true;
}

struct PngWriter {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Stop, Stop);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  ~PngWriter() { png_destroy_write_struct(&png, &info); }
};

void WriteBytes(png_structp png, png_bytep data, size_t size) {
  if (!static_cast<ReplacementFile*>(png_get_io_ptr(png))->Write({data, size})) Stop(png, nullptr);
}

// Saves are made on every cycle of a machine, so they trade a little size for much time: the filter that takes each
// byte's difference from the one above it, the fastest level, and runs of repeated bytes. That keeps a camera's image
// near the size that the library's defaults give, at a quarter of their time.
void ChooseFastCompression(png_structp png) {
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_set_compression_level(png, Z_BEST_SPEED);
  png_set_compression_strategy(png, Z_RLE);
}

// False if the library stopped.
bool Encode(const PngWriter& writer, const View& image, ReplacementFile& file, std::vector<uint8_t>& row) {
  if (setjmp(png_jmpbuf(writer.png)) != 0) return false;
  png_set_user_limits(writer.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_set_write_fn(writer.png, &file, WriteBytes, nullptr);
  ChooseFastCompression(writer.png);
  png_set_IHDR(writer.png, writer.info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height),
               8, image.bands == 1 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(writer.png, writer.info);
  for (int64_t y = 0; y < image.height; ++y) {
    if (image.bands == 1) {
      png_write_row(writer.png, Row(image, y));
      continue;
    }
    for (int64_t band = 0; band < image.bands; ++band) {
      const uint8_t* from = Row(image, y, band);
      for (int64_t x = 0; x < image.width; ++x) row[x * image.bands + band] = from[x];
    }
    png_write_row(writer.png, row.data());
  }
  png_write_end(writer.png, writer.info);
  return true;
}

// The bytes of the image data chunks, as far as the file holds them, counted from the chunks' lengths without reading
// their data, up to the first chunk of another kind after them, as Feed reads them. The heads are read a piece at a
// time, as a file may hold many small chunks before its image data.
int64_t ImageDataBytes(ImageFile& file, std::span<uint8_t> piece) {
  const int descriptor = fileno(file.Stream());
  int64_t pieceAt = 0;
  int64_t pieceBytes = 0;
  int64_t total = 0;
  bool seen = false;
  for (int64_t at = kSignatureBytes; at < file.Size();) {
    const auto inPiece = [&] { return at + int64_t{kChunkHeadBytes} <= pieceAt + pieceBytes; };
    if (!inPiece()) {
      pieceAt = at;
      pieceBytes = std::max<ssize_t>(pread(descriptor, piece.data(), piece.size(), at), 0);
      if (!inPiece()) break;
    }
    const uint8_t* head = &piece[at - pieceAt];
    const int64_t length = BigEndian32(head);
    const bool imageData = std::memcmp(&head[4], "IDAT", 4) == 0;
    if (seen && !imageData) break;
    if (imageData) total += std::min(length, file.Size() - at - int64_t{kChunkHeadBytes});
    seen |= imageData;
    at += int64_t{kChunkHeadBytes} + length + int64_t{kChunkCrcBytes};
  }
  return total;
}

}  // namespace

DecodedFile ReadPng(ImageFile& file, ReadDepth depth) {
  const PngReader reader;
  if (reader.info == nullptr) throw std::bad_alloc();
  std::vector<uint8_t> piece(kPieceBytes);
  PngReading reading{.depth = depth, .imageDataBytes = depth == ReadDepth::kHeader ? 0 : ImageDataBytes(file, piece)};
  const bool read = Feed(reader, file, reading, piece);
  if (reading.failure) std::rethrow_exception(reading.failure);
  if (reader.memory.exhausted) throw std::bad_alloc();
  RequireOfImage(read && (depth == ReadDepth::kHeader || reading.Complete()));
  return {reading.format, std::move(reading.rows)};
}

void SavePng(const View& image, const std::string& path) {
  Require(image.type == PixelType::kUint8, L"Only 8-bit images can be saved.");
  ReplacementFile file(path);
  const PngWriter writer;
  Require(writer.info != nullptr, L"The host has not enough memory.", ErrorCode::kMemory);
  std::vector<uint8_t> row(image.width * image.bands);
  Require(Encode(writer, image, file, row), L"The image file cannot be written.", ErrorCode::kFileAccess);
  file.Commit();
}

}  // namespace kov::host
