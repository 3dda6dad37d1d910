// Image files assembled byte by byte, for decoders to be tested against what the bytes say.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>
// The library's header needs size_t and FILE declared before it.
#include <jpeglib.h>

namespace kov::test {

inline std::string BigEndian32(uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
          static_cast<char>(value)};
}

inline std::string LittleEndian16(uint32_t value) { return {static_cast<char>(value), static_cast<char>(value >> 8)}; }

inline std::string LittleEndian32(uint32_t value) { return LittleEndian16(value) + LittleEndian16(value >> 16); }

// The zlib stream of `start` followed by `zeros` zero bytes, which need never be in memory at once.
inline std::string Deflated(std::string_view start, size_t zeros = 0) {
  z_stream stream{};
  deflateInit(&stream, Z_BEST_COMPRESSION);
  std::string out;
  std::vector<char> buffer(64 * 1024);
  const std::string zeroBlock(buffer.size(), '\0');
  const auto run = [&](std::string_view in, int flush) {
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    stream.avail_in = static_cast<uInt>(in.size());
    do {
      stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
      stream.avail_out = static_cast<uInt>(buffer.size());
      deflate(&stream, flush);
      out.append(buffer.data(), buffer.size() - stream.avail_out);
    } while (stream.avail_out == 0);
  };
  run(start, Z_NO_FLUSH);
  for (; zeros > 0; zeros -= std::min(zeros, zeroBlock.size())) {
    run(std::string_view(zeroBlock).substr(0, std::min(zeros, zeroBlock.size())), Z_NO_FLUSH);
  }
  run({}, Z_FINISH);
  deflateEnd(&stream);
  return out;
}

inline std::string PngChunk(std::string_view type, std::string_view data) {
  const std::string typed = std::string(type) + std::string(data);
  const auto crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), typed.size()));
  return BigEndian32(data.size()) + typed + BigEndian32(crc);
}

struct PngHeader {
  uint32_t width;
  uint32_t height;
  char bitDepth = 8;
  char colourType = 0;  // 0 grey, 2 RGB, 3 palette, 4 grey and alpha
  char interlace = 0;   // 1: seven passes
};

// `chunks` go between the header and the pixels; `zlibStream` holds the filtered rows.
inline std::string Png(const PngHeader& header, std::string_view zlibStream, std::string_view chunks = "") {
  const std::string ihdr = BigEndian32(header.width) + BigEndian32(header.height) + header.bitDepth +
                           header.colourType + std::string(2, '\0') + header.interlace;
  return "\x89PNG\r\n\x1A\n" + PngChunk("IHDR", ihdr) + std::string(chunks) + PngChunk("IDAT", zlibStream) +
         PngChunk("IEND", "");
}

// A BMP of the 40-byte header; `beforePixels` holds masks or a palette.
inline std::string Bmp(int32_t width, int32_t height, int bits, std::string_view beforePixels, std::string_view pixels,
                       uint32_t compression = 0) {
  const uint32_t offset = 14 + 40 + beforePixels.size();
  const std::string info = LittleEndian32(40) + LittleEndian32(width) + LittleEndian32(height) + LittleEndian16(1) +
                           LittleEndian16(bits) + LittleEndian32(compression) + std::string(20, '\0');
  return "BM" + LittleEndian32(offset + pixels.size()) + std::string(4, '\0') + LittleEndian32(offset) + info +
         std::string(beforePixels) + std::string(pixels);
}

struct JpegOptions {
  int bands = 1;                      // 3: the picture's bytes are red, green and blue of each pixel
  int restartInterval = 1;            // blocks; a restart marker after every block lets a decoder go on past damage
  bool arithmetic = false;            // arithmetic coding in place of Huffman tables
  int lumaSampling = 2;               // in colour, the luma's blocks across and down for each block of either chroma
  std::vector<jpeg_scan_info> scans;  // a progressive file's scans; none for one sequential scan
};

// A JPEG of a picture whose samples lie in `samples` row by row, bands interleaved.
inline std::string Jpeg(int width, int height, const std::vector<uint8_t>& samples, const JpegOptions& options = {}) {
  jpeg_compress_struct encoder{};
  jpeg_error_mgr errors{};
  encoder.err = jpeg_std_error(&errors);
  jpeg_create_compress(&encoder);
  unsigned char* bytes = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&encoder, &bytes, &size);
  encoder.image_width = width;
  encoder.image_height = height;
  encoder.input_components = options.bands;
  encoder.in_color_space = options.bands == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&encoder);
  if (options.bands == 3) {
    encoder.comp_info[0].h_samp_factor = options.lumaSampling;
    encoder.comp_info[0].v_samp_factor = options.lumaSampling;
  }
  encoder.restart_interval = options.restartInterval;
  encoder.arith_code = options.arithmetic ? TRUE : FALSE;
  if (!options.scans.empty()) {
    encoder.scan_info = options.scans.data();
    encoder.num_scans = static_cast<int>(options.scans.size());
  }
  jpeg_start_compress(&encoder, TRUE);
  while (encoder.next_scanline < encoder.image_height) {
    auto row = const_cast<JSAMPROW>(samples.data() + encoder.next_scanline * width * options.bands);
    jpeg_write_scanlines(&encoder, &row, 1);
  }
  jpeg_finish_compress(&encoder);
  jpeg_destroy_compress(&encoder);
  std::string out(reinterpret_cast<char*>(bytes), size);
  std::free(bytes);
  return out;
}

}  // namespace kov::test
