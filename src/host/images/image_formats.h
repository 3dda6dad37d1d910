// The decoders of image files. Each reads its file from the start, and refuses what it cannot read whole, as
// ErrorCode::kFileAccess. None takes more memory than the image that the file really holds.
#pragma once

#include <optional>

#include "host/images/decoded_rows.h"
#include "host/images/file_access.h"
#include "host/runtime/service.h"

namespace kov::host {

inline constexpr const wchar_t* kNotAnImage =
    L"The file is not a valid PNG, JPEG, uncompressed BMP or 8-bit PGM image.";

// kGreyPixels reads the pixels as kPixels does, and gives them in one band: colours become grey as they come.
enum class ReadDepth { kHeader, kPixels, kGreyPixels };

// The format is a view without pixels: size and bands. Rows are read only past ReadDepth::kHeader, and are then whole;
// they are reserved once the header has been checked against the bytes of the file that can hold pixels.
struct DecodedFile {
  View format;
  std::optional<DecodedRows> rows;
};

// Colours keep three bands, greys one; transparency is dropped and 16-bit samples keep their high byte.
DecodedFile ReadPng(ImageFile& file, ReadDepth depth);
DecodedFile ReadJpeg(ImageFile& file, ReadDepth depth);
// Always three bands, as the palette of most BMP files holds colours.
DecodedFile ReadBmp(ImageFile& file, ReadDepth depth);
// Samples keep their values, whatever the largest value that the header allows.
DecodedFile ReadPgm(ImageFile& file, ReadDepth depth);

inline void RequireOfImage(bool condition) { Require(condition, kNotAnImage, ErrorCode::kFileAccess); }

}  // namespace kov::host
