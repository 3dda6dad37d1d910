#include "host/images/files.h"

#include <array>
#include <string_view>

#include "host/api/utf8.h"
#include "host/images/buffer.h"
#include "host/images/image_formats.h"
#include "host/images/pixels.h"

namespace kov::host {
namespace {

// Tells the format by the file's first bytes, and reads it from its start.
DecodedFile ReadImageFile(const std::string& path, ReadDepth depth) {
  ImageFile file(path);
  std::array<uint8_t, 2> start = {};
  RequireOfImage(file.Read(start) == start.size());
  file.SeekTo(0);
  const std::string_view magic(reinterpret_cast<const char*>(start.data()), start.size());
  if (magic == "\x89P") return ReadPng(file, depth);
  if (magic == "\xFF\xD8") return ReadJpeg(file, depth);
  if (magic == "BM") return ReadBmp(file, depth);
  RequireOfImage(magic == "P5");
  return ReadPgm(file, depth);
}

DecodedRows DecodedRowsOf(const std::string& path, ReadDepth depth) {
  return std::move(*ReadImageFile(path, depth).rows);
}

}  // namespace

// The grey rows are laid out as a buffer lays them out, and become the image's pixels without a copy.
KovId LoadGreyImage(const std::string& path) {
  DecodedRows rows = DecodedRowsOf(path, ReadDepth::kGreyPixels);
  const PixelSize size{rows.Width(), rows.Height()};
  return Buffer::Adopt(size, std::move(rows.TakeBufferBlock().memory), BufferUse::kImage);
}

DecodedImage::DecodedImage(const std::string& path, Bands bands)
    : rows_(DecodedRowsOf(path, bands == Bands::kGrey ? ReadDepth::kGreyPixels : ReadDepth::kPixels)),
      view_(rows_.BandRows()) {}

}  // namespace kov::host

namespace kov {

using namespace host;

namespace {

std::string NarrowPath(const wchar_t* path) {
  Require(path != nullptr, L"The path is null.");
  return EncodeFileName(path);
}

}  // namespace

int64_t HostFileInquire(const wchar_t* path, FileItem item) {
  return Serve([&] {
    const View format = ReadImageFile(NarrowPath(path), ReadDepth::kHeader).format;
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
    // Other types keep the fraction of a colour's grey.
    const bool grey = destination.Pixels().bands == 1 && destination.Pixels().type == PixelType::kUint8;
    const DecodedImage image(NarrowPath(path), grey ? DecodedImage::Bands::kGrey : DecodedImage::Bands::kAsStored);
    CopyPixels(image.Pixels(), destination.Modify());
    return true;
  });
}

}  // namespace kov
