#include "host/images/files.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <memory>
#include <string_view>

#include "host/api/utf8.h"
#include "host/images/buffer.h"
#include "host/images/pixels.h"

namespace kov::host {
namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

constexpr const wchar_t* kNotAnImage = L"The file is not a valid PNG, JPEG, uncompressed BMP or 8-bit PGM image.";

void RequireOfFile(bool condition, const wchar_t* message) { Require(condition, message, ErrorCode::kFileAccess); }

// Lets the decoder read a file, and notices when it asks for bytes that are not there. The decoder itself would make up
// the missing pixels of some formats and succeed.
struct FileReader {
  std::FILE* file;
  bool endedEarly = false;
  const char* refillBuffer = nullptr;  // where the first read went

  // The decoder refills a small buffer of its own, which the file's last bytes need not fill. Other reads are exact.
  static int Read(void* self, char* data, int size) {
    auto& reader = *static_cast<FileReader*>(self);
    if (reader.refillBuffer == nullptr) reader.refillBuffer = data;
    const auto got = static_cast<int>(std::fread(data, 1, size, reader.file));
    reader.endedEarly |= data == reader.refillBuffer ? got == 0 : got < size;
    return got;
  }
  static void Skip(void* self, int count) { std::fseek(static_cast<FileReader*>(self)->file, count, SEEK_CUR); }
  static int AtEnd(void* self) {
    std::FILE* file = static_cast<FileReader*>(self)->file;
    return std::ungetc(std::fgetc(file), file) == EOF;
  }
};

// The decoder knows more formats than we vouch for.
void CheckFormat(std::FILE* file) {
  std::array<char, 2> start = {};
  RequireOfFile(std::fread(start.data(), 1, start.size(), file) == start.size(), kNotAnImage);
  std::rewind(file);
  const std::string_view magic(start.data(), start.size());
  const bool isPgm = magic == "P5" && stbi_is_16_bit_from_file(file) == 0;
  RequireOfFile(isPgm || magic == "\x89P" || magic == "\xFF\xD8" || magic == "BM", kNotAnImage);
}

File OpenImage(const std::string& path) {
  File file(std::fopen(path.c_str(), "rbe"), std::fclose);
  RequireOfFile(file != nullptr, L"The image file cannot be opened.");
  CheckFormat(file.get());
  return file;
}

View ReadFormat(std::FILE* file) {
  int width = 0;
  int height = 0;
  int channels = 0;
  RequireOfFile(stbi_info_from_file(file, &width, &height, &channels) != 0, kNotAnImage);
  // A BMP that is stored top down gives its height as negative.
  const View format{.width = width, .height = std::abs(int64_t{height}), .bands = channels < kMaxBands ? 1 : kMaxBands};
  RequireOfFile(format.width > 0 && format.height > 0, kNotAnImage);
  return format;
}

// Calls visit(pixel, index) for each byte of the image, with its index in a file's order, where bands alternate.
template <typename Visitor>
void ForEachInterleaved(const View& image, Visitor visit) {
  for (int64_t band = 0; band < image.bands; ++band) {
    for (int64_t y = 0; y < image.height; ++y) {
      uint8_t* row = Row(image, y, band);
      for (int64_t x = 0; x < image.width; ++x) visit(row[x], (y * image.width + x) * image.bands + band);
    }
  }
}

}  // namespace

DecodedImage::DecodedImage(const std::string& path) {
  const File file = OpenImage(path);
  const View format = ReadFormat(file.get());

  FileReader reader{file.get()};
  const stbi_io_callbacks callbacks{FileReader::Read, FileReader::Skip, FileReader::AtEnd};
  int width = 0;
  int height = 0;
  const std::unique_ptr<uint8_t[], void (*)(void*)> decoded(
      stbi_load_from_callbacks(&callbacks, &reader, &width, &height, nullptr, static_cast<int>(format.bands)),
      stbi_image_free);
  RequireOfFile(decoded != nullptr && !reader.endedEarly && SizeOf(format) == PixelSize{width, height}, kNotAnImage);

  bands_.resize(format.width * format.height * format.bands);
  view_ = ViewLike(format, bands_.data(), format.width);
  ForEachInterleaved(view_, [&](uint8_t& pixel, int64_t index) { pixel = decoded[index]; });
}

void SavePng(const View& image, const std::string& path) {
  constexpr int64_t kMaxBytes = INT_MAX / 4;  // the encoder counts in int, and its buffers grow by doubling
  Require(image.type == PixelType::kUint8, L"Only 8-bit images can be saved.");
  const int64_t bytes = image.width * image.height * image.bands;
  Require(bytes + image.height <= kMaxBytes, L"The image is too large to be saved.");
  std::vector<uint8_t> interleaved(bytes);
  ForEachInterleaved(image, [&](uint8_t pixel, int64_t index) { interleaved[index] = pixel; });

  File file(std::fopen(path.c_str(), "wbe"), std::fclose);
  RequireOfFile(file != nullptr, L"The image file cannot be created.");
  const auto write = [](void* to, void* data, int size) { std::fwrite(data, 1, size, static_cast<std::FILE*>(to)); };
  const bool encoded =
      stbi_write_png_to_func(write, file.get(), static_cast<int>(image.width), static_cast<int>(image.height),
                             static_cast<int>(image.bands), interleaved.data(), 0) != 0;
  RequireOfFile(encoded && std::ferror(file.get()) == 0 && std::fclose(file.release()) == 0,
                L"The image file cannot be written.");
}

}  // namespace kov::host

namespace kov {

using namespace host;

namespace {

std::string NarrowPath(const wchar_t* path) {
  Require(path != nullptr, L"The path is null.");
  return EncodeUtf8(path);
}

}  // namespace

int64_t HostFileInquire(const wchar_t* path, FileItem item) {
  return Serve([&] {
    const View format = ReadFormat(OpenImage(NarrowPath(path)).get());
    switch (item) {
      case FileItem::kBands:
        return format.bands;
      case FileItem::kWidth:
        return format.width;
      case FileItem::kHeight:
        return format.height;
    }
    RefuseUnknownItem();
  });
}

bool HostBufLoadFile(const wchar_t* path, KovId buffer) {
  return Serve([&] {
    auto& destination = Get<Buffer>(buffer);
    const DecodedImage image(NarrowPath(path));
    CopyPixels(image.Pixels(), destination.Modify());
    return true;
  });
}

}  // namespace kov
