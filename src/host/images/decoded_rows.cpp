/*
 * Reserves zeroed rows for a decoder to fill, then gives them out either as a view with separate
 * band rows or, for one band, as a block that a buffer can adopt.
 */
#include "host/images/decoded_rows.h"

#include <cstring>
#include <new>
#include <vector>

#include "host/api/buffers.h"
#include "host/images/buffer.h"
#include "host/runtime/memory.h"
#include "host/runtime/service.h"

namespace kov::host {

DecodedRows::DecodedRows(int64_t width, int64_t height, int64_t bands)
    : format_{.width = width, .height = height, .bands = bands} {
  Require(width > 0 && height > 0 && width <= kMaxBufferSide && height <= kMaxBufferSide,
          L"The image file holds an image larger than an image can be.", ErrorCode::kFileAccess);
  // Sides of 2^30 leave products of three of them far from overflow.
  pitch_ = bands == 1 ? BufferPitch(width) : width * bands;
  // A buffer expects its padding before the first pixel; interleaved rows are not adopted and need
  // none.
  const int64_t lead = bands == 1 ? int64_t{kHostPadding} : 0;
  if (bands == 1 && TooLargeForBuffer(SizeOf(format_))) throw std::bad_alloc();
  block_.reset(static_cast<uint8_t*>(ZeroedMemory(lead + pitch_ * height)));
  if (block_ == nullptr) throw std::bad_alloc();
  rows_ = block_.get() + lead;
}

DecodedRows::BufferBlock DecodedRows::TakeBufferBlock() { return BufferBlock{std::move(block_), pitch_}; }

View DecodedRows::BandRows() {
  View view = format_;
  view.pixels = rows_;
  view.pitch = pitch_;
  // Band b of row y starts at y * pitch + b * width.
  view.bandPitch = format_.width;
  if (format_.bands == 1) return view;

  // A copy of the row is needed, since sorting in place would overwrite samples not yet read. Two
  // pixels R0 G0 B0 R1 G1 B1 become R0 R1 G0 G1 B0 B1, where R1 lands on G0.
  std::vector<uint8_t> interleaved(pitch_);
  for (int64_t y = 0; y < format_.height; ++y) {
    std::memcpy(interleaved.data(), Row(y), pitch_);
    for (int64_t band = 0; band < format_.bands; ++band) {
      uint8_t* to = ::kov::host::Row(view, y, band);
      for (int64_t x = 0; x < format_.width; ++x) to[x] = interleaved[x * format_.bands + band];
    }
  }
  return view;
}

}  // namespace kov::host
