// JPEG files. The library fills what a damaged file lacks and warns; every warning refuses the file.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <vector>
// The library's header needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "host/images/image_formats.h"
#include "host/images/pixels.h"

namespace kov::host {
namespace {

constexpr int kCmykBands = 4;

struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf stop;
};

[[noreturn]] void Stop(j_common_ptr decoder) { std::longjmp(reinterpret_cast<JpegErrors*>(decoder->err)->stop, 1); }

// Levels below 0 are warnings about damage; the others only trace.
void Notice(j_common_ptr decoder, int level) {
  if (level < 0) Stop(decoder);
}

void Silent(j_common_ptr /*decoder*/) {}

struct JpegReader {
  JpegErrors errors{};
  jpeg_decompress_struct decoder{};

  JpegReader() {
    decoder.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = Stop;
    errors.manager.emit_message = Notice;
    errors.manager.output_message = Silent;
    jpeg_create_decompress(&decoder);
  }
  ~JpegReader() { jpeg_destroy_decompress(&decoder); }
  JpegReader(const JpegReader&) = delete;
  JpegReader& operator=(const JpegReader&) = delete;
};

// Files that say CMYK store it inverted, as their writers do: a band is the product of its own and the black one.
uint8_t FromInvertedCmyk(unsigned band, unsigned black) {
  const unsigned product = band * black + 128;
  return static_cast<uint8_t>((product + (product >> 8)) >> 8);
}

void ReadScanlines(jpeg_decompress_struct& decoder, DecodedRows& rows, std::vector<uint8_t>& cmyk) {
  while (decoder.output_scanline < decoder.output_height) {
    const int64_t y = decoder.output_scanline;
    JSAMPROW row = cmyk.empty() ? rows.Row(y) : cmyk.data();
    RequireOfImage(jpeg_read_scanlines(&decoder, &row, 1) == 1);
    if (cmyk.empty()) continue;
    uint8_t* to = rows.Row(y);
    for (int64_t x = 0; x < rows.Width(); ++x) {
      const uint8_t* from = &cmyk[x * kCmykBands];
      for (int band = 0; band < kMaxBands; ++band) to[x * kMaxBands + band] = FromInvertedCmyk(from[band], from[3]);
    }
  }
}

// False if the library stopped. Between the library's calls, nothing here may need destroying.
bool Decode(JpegReader& reader, ImageFile& file, DecodedFile& decoded, ReadDepth depth, std::vector<uint8_t>& cmyk) {
  jpeg_decompress_struct& decoder = reader.decoder;
  if (setjmp(reader.errors.stop) != 0) return false;
  jpeg_stdio_src(&decoder, file.Stream());
  jpeg_read_header(&decoder, TRUE);
  const int components = decoder.num_components;
  RequireOfImage(components == 1 || components == kMaxBands || components == kCmykBands);
  decoded.format =
      View{.width = decoder.image_width, .height = decoder.image_height, .bands = components == 1 ? 1 : kMaxBands};
  if (depth == ReadDepth::kHeader) return true;

  decoder.out_color_space = components == 1 ? JCS_GRAYSCALE : components == kMaxBands ? JCS_RGB : JCS_CMYK;
  jpeg_start_decompress(&decoder);
  RequireOfImage(decoder.output_width == decoder.image_width && decoder.output_height == decoder.image_height);
  if (components == kCmykBands) cmyk.resize(decoder.output_width * kCmykBands);
  decoded.rows.emplace(decoded.format.width, decoded.format.height, decoded.format.bands);
  ReadScanlines(decoder, *decoded.rows, cmyk);
  jpeg_finish_decompress(&decoder);
  return true;
}

}  // namespace

DecodedFile ReadJpeg(ImageFile& file, ReadDepth depth) {
  JpegReader reader;
  DecodedFile decoded;
  std::vector<uint8_t> cmyk;
  RequireOfImage(Decode(reader, file, decoded, depth, cmyk));
  return decoded;
}

}  // namespace kov::host
