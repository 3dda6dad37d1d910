// Takes its input for an image file. A file is either refused, as a file error or, where the host cannot hold the image
// that its header claims, as a memory error, or loads as an image whose every pixel can be read. The checksums of PNG
// chunks are put right first, so that a change anywhere in a chunk reaches the decoder rather than being refused at its
// end.
//
// The loader reserves what a header claims only where the file's bytes could fill it, and the fuzzer's limit on a
// single reservation (image_file.options) reports a loader that reserves for a header that claims more. A valid file
// can need more than that limit, though: a PNG of one bit a pixel fills up to 8,256 pixels with each byte, and a JPEG
// of several scans holds the coefficients of its blocks besides the image. So a header whose image could be filled by
// the input and could then need more than the limit is not loaded; every other header is.

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/api/buffers.h"
#include "host/api/diagnostics.h"
#include "kov/kov.h"

namespace {

void Ensure(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "Not true: %s. The last error: %s\n", what, KovErrorMessage());
  std::abort();
}

// The loader takes a path, so each input goes through a file in the working folder, one for each fuzzing process.
std::string InputFile() { return "input-" + std::to_string(getpid()) + ".image"; }

constexpr size_t kPngSignatureBytes = 8;
constexpr size_t kChunkHeadBytes = 8;  // length and type
constexpr size_t kChunkCrcBytes = 4;

uint32_t BigEndian32(const uint8_t* bytes) {
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

// Writes the checksum of every whole chunk after a PNG signature over the one that the chunk has.
void RepairPngChecksums(std::vector<uint8_t>& bytes) {
  if (bytes.size() < kPngSignatureBytes || std::memcmp(bytes.data(), "\x89PNG", 4) != 0) return;
  for (size_t at = kPngSignatureBytes; bytes.size() - at >= kChunkHeadBytes + kChunkCrcBytes;) {
    const uint64_t length = BigEndian32(&bytes[at]);
    if (length > bytes.size() - at - kChunkHeadBytes - kChunkCrcBytes) return;
    const size_t crcAt = at + kChunkHeadBytes + length;
    const auto crc = static_cast<uint32_t>(crc32(0, &bytes[at + 4], static_cast<uInt>(length + 4)));
    for (size_t i = 0; i < kChunkCrcBytes; ++i) bytes[crcAt + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    at = crcAt + kChunkCrcBytes;
  }
}

// Deflate gives at most 1,032 bytes for each byte of its stream, and a byte of rows holds up to eight pixels.
constexpr double kMostPixelsForAByte = 8 * 1032;
// The largest single reservations: the grey image, whose rows lie up to 128 bytes further apart than their pixels
// need, and the coefficients of a JPEG's component, two bytes a sample, which may have a sample for each pixel.
constexpr double kMostRowPadding = 128;
constexpr double kCoefficientBytes = 2;
constexpr double kLimitBytes = 64 << 20;  // -malloc_limit_mb of image_file.options

bool CouldBeValidAndNeedMoreThanTheLimit(const std::string& path, size_t size) {
  const std::wstring widePath(path.begin(), path.end());
  const auto width = static_cast<double>(kov::HostFileInquire(widePath.c_str(), kov::FileItem::kWidth));
  const auto height = static_cast<double>(kov::HostFileInquire(widePath.c_str(), kov::FileItem::kHeight));
  if (KovErrorCode() != K_ERROR_NONE) return false;
  const double largestReservation = height * std::max(width + kMostRowPadding, width * kCoefficientBytes);
  return largestReservation > kLimitBytes && width * height <= kMostPixelsForAByte * static_cast<double>(size);
}

void TryFile(const uint8_t* data, size_t size) {
  static const std::string kInputFile = InputFile();
  std::vector<uint8_t> bytes(data, data + size);
  RepairPngChecksums(bytes);
  FILE* file = std::fopen(kInputFile.c_str(), "wb");
  Ensure(file != nullptr && std::fwrite(bytes.data(), 1, size, file) == size && std::fclose(file) == 0,
         "the input is written");
  if (CouldBeValidAndNeedMoreThanTheLimit(kInputFile, size)) return;
  const KovId image = KovImageLoad(kInputFile.c_str());
  if (image == K_NULL) {
    return Ensure(KovErrorCode() == K_ERROR_FILE_ACCESS || KovErrorCode() == K_ERROR_MEMORY,
                  "a refusal is a file or a memory error");
  }
  Ensure(KovErrorCode() == K_ERROR_NONE, "an image comes without an error");
  const int64_t width = KovImageWidth(image), height = KovImageHeight(image);
  Ensure(width > 0 && height > 0, "an image has pixels");
  std::vector<uint8_t> pixels(static_cast<size_t>(width * height));
  KovImageGet(image, pixels.data(), width);
  Ensure(KovErrorCode() == K_ERROR_NONE, "every pixel can be read");
  KovImageFree(image);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int64_t objects = kov::HostLiveObjectCount();
  TryFile(data, size);
  Ensure(kov::HostLiveObjectCount() == objects, "every object is freed");
  return 0;
}
