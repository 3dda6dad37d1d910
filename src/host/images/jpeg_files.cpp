// JPEG files. The library fills what a damaged file lacks and warns; every warning about the pixel data refuses the
// file.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>
#include <span>
#include <vector>
// The library's headers need size_t and FILE declared before them.
#include <jpeglib.h>
// After the library's main header, which it needs.
#include <jerror.h>

#include "host/images/image_formats.h"
#include "host/images/pixels.h"

namespace kov::host {
namespace {

constexpr int kCmykBands = 4;
// Ordinary progressive files have a few dozen scans at most. Each scan goes over all the image's coefficients, so a
// file of many scans, even of valid ones, could hold the loader for minutes.
constexpr int kMostScans = 100;
constexpr size_t kSourceBytes = 256 * 1024;
// The pieces in which the file is walked before it is decoded.
constexpr size_t kPrescanBytes = 64 * 1024;
// Markers without a length after them, besides restarts.
constexpr int kStandAlone = 0x01;
constexpr int kImageStart = 0xD8;
constexpr int kScanStart = 0xDA;

struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf stop;
  bool outOfMemory = false;
};

[[noreturn]] void Stop(j_common_ptr decoder) {
  auto* errors = reinterpret_cast<JpegErrors*>(decoder->err);
  errors->outOfMemory = errors->manager.msg_code == JERR_OUT_OF_MEMORY;
  std::longjmp(errors->stop, 1);
}

// Bytes before a restart marker lie inside a scan, where they mean damage.
bool IsBeforeRestart(const jpeg_error_mgr& errors) {
  const int marker = errors.msg_parm.i[1];
  return marker >= JPEG_RST0 && marker <= JPEG_RST0 + 7;
}

bool BytesOfPadding(j_decompress_ptr decoder, int64_t count);

// Levels below 0 are warnings about damage; the others only trace. Bytes between the segments of a header lie outside
// the pixel data. After a scan they load the file only as padding.
void Notice(j_common_ptr common, int level) {
  if (level >= 0) return;
  const jpeg_error_mgr& errors = *common->err;
  auto* decoder = reinterpret_cast<j_decompress_ptr>(common);
  if (errors.msg_code == JWRN_EXTRANEOUS_DATA && !IsBeforeRestart(errors) &&
      (decoder->input_scan_number == 0 || BytesOfPadding(decoder, errors.msg_parm.i[0]))) {
    return;
  }
  Stop(common);
}

// The library's progress monitor, called before each step of its input, so that it sees every scan before its data.
struct ScanWatch {
  jpeg_progress_mgr manager{};
  int scan = 0;
  // For each component, whether a scan has coded it: its DC coefficients in a progressive file.
  std::array<bool, MAX_COMPONENTS> coded{};
  // For each component and coefficient, the lowest bit that a scan has coded, or -1 while none has.
  std::array<std::array<int, DCTSIZE2>, MAX_COMPONENTS> lowestBit{};
};

// A progressive scan codes some bits of some coefficients; once a coefficient has its last bit, no later scan may
// code it again. The library checks the order of the bits, but not this, and takes any number of scans.
void WatchScans(j_common_ptr common) {
  auto* decoder = reinterpret_cast<j_decompress_ptr>(common);
  auto* watch = reinterpret_cast<ScanWatch*>(decoder->progress);
  if (decoder->input_scan_number == watch->scan) return;
  watch->scan = decoder->input_scan_number;
  // The pre-scan has counted the scans by their markers; these are the scans as the library reads them.
  if (watch->scan > kMostScans) Stop(common);
  for (int i = 0; i < decoder->comps_in_scan; ++i) {
    watch->coded.at(decoder->cur_comp_info[i]->component_index) |= !decoder->progressive_mode || decoder->Ss == 0;
  }
  if (!decoder->progressive_mode) return;
  for (int i = 0; i < decoder->comps_in_scan; ++i) {
    auto& bits = watch->lowestBit.at(decoder->cur_comp_info[i]->component_index);
    for (int k = std::max(decoder->Ss, 0); k <= std::min(decoder->Se, DCTSIZE2 - 1); ++k) {
      if (bits[k] == 0) Stop(common);
      bits[k] = decoder->Al;
    }
  }
}

void Silent(j_common_ptr /*decoder*/) {}

// The library's source of bytes, read in large pieces: the library's own source reads a few kilobytes at a time, and
// its reads cost more than decoding what they bring. The end of the file is told as an end marker, without the
// warning of the library's own source: a scan that the file cuts short still warns, as its decoder then lacks bits.
struct FileSource {
  jpeg_source_mgr manager{};
  ImageFile* file = nullptr;
  std::vector<uint8_t> bytes = std::vector<uint8_t>(kSourceBytes);
  int64_t bytesAt = 0;  // the offset in the file of the first of them
  int64_t count = 0;
  bool ended = false;  // without an end marker of its own
};

boolean FillSource(j_decompress_ptr decoder) {
  auto& source = *reinterpret_cast<FileSource*>(decoder->src);
  source.bytesAt += source.count;
  source.count = static_cast<int64_t>(source.file->Read(source.bytes));
  if (source.count == 0) {
    source.ended = true;
    source.bytes[0] = 0xFF;
    source.bytes[1] = JPEG_EOI;
    source.manager.next_input_byte = source.bytes.data();
    source.manager.bytes_in_buffer = 2;
    return TRUE;
  }
  source.manager.next_input_byte = source.bytes.data();
  source.manager.bytes_in_buffer = source.count;
  return TRUE;
}

// Where the bytes that the library skipped before a marker end: at the source's position, or, where the library read
// on into a new piece among the marker's 0xFF fill bytes, before those of them that lie in the pieces read before it.
// The last byte skipped is never 0xFF: the library counts 0xFF bytes only with the zero that follows them.
int64_t EndOfSkippedBytes(const FileSource& source, std::span<uint8_t> bytes) {
  int64_t end = source.bytesAt + (source.manager.next_input_byte - source.bytes.data());
  while (end > 0) {
    const int64_t length = std::min<int64_t>(end, std::ssize(bytes));
    if (pread(fileno(source.file->Stream()), bytes.data(), length, end - length) != length) return -1;
    for (int64_t i = length - 1; i >= 0; --i, --end) {
      if (bytes[i] != 0xFF) return end;
    }
  }
  return end;
}

// Whether the `count` bytes before the marker that the library has just read could be a writer's padding: one value
// over and over, such as zeros, or ones with the zero byte that follows each 0xFF in a scan. What is left of a scan
// that a damaged byte ended early is no such run, unless it is a single byte, which nothing can tell from padding.
bool BytesOfPadding(j_decompress_ptr decoder, int64_t count) {
  const auto& source = *reinterpret_cast<const FileSource*>(decoder->src);
  std::vector<uint8_t> bytes(kSourceBytes);
  const int64_t end = EndOfSkippedBytes(source, bytes);
  if (count > end) return false;
  int value = -1;
  bool afterOnes = false;
  for (int64_t at = end - count; at < end;) {
    const int64_t length = std::min<int64_t>(end - at, std::ssize(bytes));
    if (pread(fileno(source.file->Stream()), bytes.data(), length, at) != length) return false;
    for (int64_t i = 0; i < length; ++i) {
      const uint8_t byte = bytes[i];
      if (afterOnes && byte == 0) {
        afterOnes = false;
        continue;
      }
      if (value >= 0 && byte != value) return false;
      value = byte;
      afterOnes = byte == 0xFF;
    }
    at += length;
  }
  return true;
}

void SkipSource(j_decompress_ptr decoder, long count) {
  jpeg_source_mgr& manager = *decoder->src;
  for (; count > static_cast<long>(manager.bytes_in_buffer); FillSource(decoder)) count -= manager.bytes_in_buffer;
  if (count <= 0) return;
  manager.next_input_byte += count;
  manager.bytes_in_buffer -= count;
}

void NoStep(j_decompress_ptr /*decoder*/) {}

void ReadFrom(ImageFile& file, FileSource& source, jpeg_decompress_struct& decoder) {
  source.file = &file;
  source.manager.init_source = NoStep;
  source.manager.fill_input_buffer = FillSource;
  source.manager.skip_input_data = SkipSource;
  source.manager.resync_to_restart = jpeg_resync_to_restart;
  source.manager.term_source = NoStep;
  decoder.src = &source.manager;
}

struct JpegReader {
  JpegErrors errors{};
  ScanWatch scans;
  FileSource source;
  jpeg_decompress_struct decoder{};

  JpegReader() {
    decoder.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = Stop;
    errors.manager.emit_message = Notice;
    errors.manager.output_message = Silent;
    jpeg_create_decompress(&decoder);
    for (auto& bits : scans.lowestBit) bits.fill(-1);
    scans.manager.progress_monitor = WatchScans;
    decoder.progress = &scans.manager;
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

// In place: each pixel's colour lies no later than its four bytes.
void ColoursOfCmyk(uint8_t* bytes, int64_t width) {
  for (int64_t x = 0; x < width; ++x) {
    const std::array<uint8_t, kCmykBands> cmyk = {bytes[4 * x], bytes[4 * x + 1], bytes[4 * x + 2], bytes[4 * x + 3]};
    for (int band = 0; band < kMaxBands; ++band) bytes[x * kMaxBands + band] = FromInvertedCmyk(cmyk[band], cmyk[3]);
  }
}

// Rows go through `scratch` where they come as CMYK or are to become grey, and straight into place otherwise.
void ReadScanlines(jpeg_decompress_struct& decoder, DecodedRows& rows, std::vector<uint8_t>& scratch) {
  while (decoder.output_scanline < decoder.output_height) {
    const int64_t y = decoder.output_scanline;
    JSAMPROW row = scratch.empty() ? rows.Row(y) : scratch.data();
    RequireOfImage(jpeg_read_scanlines(&decoder, &row, 1) == 1);
    if (scratch.empty()) continue;
    if (decoder.out_color_space == JCS_CMYK) ColoursOfCmyk(row, rows.Width());
    if (rows.Bands() == 1) {
      GreyOfColours(row, rows.Width(), rows.Row(y));
    } else {
      std::memcpy(rows.Row(y), row, kMaxBands * rows.Width());
    }
  }
}

// What the scans of a file hold, as far as it holds them.
struct ScanData {
  int scans = 0;
  // The bytes of every scan between its header and the next marker, without the zero bytes that follow each 0xFF
  // and without restart markers.
  int64_t bits = 0;
};

// Walks the file up to its end marker, or until it has more scans than any file may have. Segments are passed over by
// their lengths, and bytes outside them skipped, as the library skips them.
ScanData ScansOf(ImageFile& file) {
  constexpr int64_t kBitsPerByte = 8;
  const int descriptor = fileno(file.Stream());
  std::vector<uint8_t> piece(kPrescanBytes);
  int64_t pieceAt = 0;
  int64_t pieceBytes = 0;
  const auto byteAt = [&](int64_t at) -> int {
    if (at < pieceAt || at >= pieceAt + pieceBytes) {
      pieceAt = at;
      pieceBytes = std::max<ssize_t>(pread(descriptor, piece.data(), piece.size(), at), 0);
      if (pieceBytes == 0) return -1;
    }
    return piece[at - pieceAt];
  };
  ScanData data;
  bool inScan = false;
  for (int64_t at = 2; data.scans <= kMostScans;) {
    const int byte = byteAt(at);
    if (byte < 0) break;
    if (byte != 0xFF) {
      // Every byte up to the next 0xFF in the piece at once.
      const uint8_t* from = &piece[at - pieceAt];
      const auto* ones = static_cast<const uint8_t*>(std::memchr(from, 0xFF, pieceAt + pieceBytes - at));
      const int64_t run = ones == nullptr ? pieceAt + pieceBytes - at : ones - from;
      data.bits += inScan ? kBitsPerByte * run : 0;
      at += run;
      continue;
    }
    const int marker = byteAt(at + 1);
    if (marker < 0 || marker == JPEG_EOI) break;
    if (marker == 0xFF) {
      ++at;
    } else if (marker == 0 || marker == kStandAlone || marker == kImageStart ||
               (marker >= JPEG_RST0 && marker <= JPEG_RST0 + 7)) {
      data.bits += marker == 0 && inScan ? kBitsPerByte : 0;
      at += 2;
    } else {
      const int high = byteAt(at + 2);
      const int low = byteAt(at + 3);
      if (high < 0 || low < 0) break;
      inScan = marker == kScanStart;
      data.scans += inScan ? 1 : 0;
      at += 2 + (high << 8 | low);
    }
  }
  return data;
}

// Whether the file's scans can be trusted before any is decoded. A Huffman-coded scan codes each of its blocks in one
// bit at least, and every block of every component is in one scan at least; so a file that has fewer bits of scan data
// than the frame has blocks cannot fill what its frame would have reserved, which for a file of several scans is all
// the image's coefficients. A file of more scans than the most is refused at once rather than after all the others.
bool ScansFitTheFrame(jpeg_decompress_struct& decoder, ImageFile& file) {
  int64_t blocks = 0;
  for (int i = 0; i < decoder.num_components; ++i) {
    const jpeg_component_info& component = decoder.comp_info[i];
    blocks += int64_t{component.width_in_blocks} * component.height_in_blocks;
  }
  const ScanData data = ScansOf(file);
  return data.scans <= kMostScans && data.bits >= blocks;
}

// Whether the scans have coded every component, and, where the file ends without its end marker, whether they could be
// all that it has: a progressive file must then have coded every coefficient down to its last bit. A file of one scan
// that ends early warns.
bool CodedWhole(const jpeg_decompress_struct& decoder, const ScanWatch& watch, bool ended) {
  for (int i = 0; i < decoder.num_components; ++i) {
    if (!watch.coded.at(i)) return false;
    if (ended && decoder.progressive_mode && std::ranges::count(watch.lowestBit.at(i), 0) != DCTSIZE2) return false;
  }
  return true;
}

// False if the library stopped. Between the library's calls, nothing here may need destroying. The image is reserved
// before the library reserves the coefficients of a file of several scans and reads them all, as it then does.
bool Decode(JpegReader& reader, ImageFile& file, DecodedFile& decoded, ReadDepth depth, std::vector<uint8_t>& scratch) {
  jpeg_decompress_struct& decoder = reader.decoder;
  if (setjmp(reader.errors.stop) != 0) return false;
  ReadFrom(file, reader.source, decoder);
  jpeg_read_header(&decoder, TRUE);
  const int components = decoder.num_components;
  RequireOfImage(components == 1 || components == kMaxBands || components == kCmykBands);
  // A marker inside an arithmetic-coded scan is legal, and the library fills the rest of the scan with zeros without
  // a warning; so a scan that ends early cannot be told from a whole one.
  RequireOfImage(!decoder.arith_code);
  decoded.format =
      View{.width = decoder.image_width, .height = decoder.image_height, .bands = components == 1 ? 1 : kMaxBands};
  // What is inquired is the header's.
  if (depth == ReadDepth::kHeader) return true;
  RequireOfImage(ScansFitTheFrame(decoder, file));

  const bool grey = depth == ReadDepth::kGreyPixels;
  decoded.rows.emplace(decoded.format.width, decoded.format.height, grey ? 1 : decoded.format.bands);
  decoder.out_color_space = components == 1 ? JCS_GRAYSCALE : components == kMaxBands ? JCS_RGB : JCS_CMYK;
  jpeg_start_decompress(&decoder);
  RequireOfImage(decoder.output_width == decoder.image_width && decoder.output_height == decoder.image_height);
  const bool multipleScans = jpeg_has_multiple_scans(&decoder);
  RequireOfImage(!multipleScans || CodedWhole(decoder, reader.scans, reader.source.ended));
  if (components == kCmykBands || (components == kMaxBands && grey)) {
    scratch.resize(decoder.output_width * decoder.output_components);
  }
  ReadScanlines(decoder, *decoded.rows, scratch);
  jpeg_finish_decompress(&decoder);
  return true;
}

}  // namespace

DecodedFile ReadJpeg(ImageFile& file, ReadDepth depth) {
  JpegReader reader;
  DecodedFile decoded;
  std::vector<uint8_t> scratch;
  if (Decode(reader, file, decoded, depth, scratch)) return decoded;
  if (reader.errors.outOfMemory) throw std::bad_alloc();
  RequireOfImage(false);
  return decoded;
}

}  // namespace kov::host
