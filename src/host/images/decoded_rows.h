// The pixels of an image file as its decoder gives them.
#pragma once

#include <cstdint>

#include "host/api/memory.h"
#include "host/images/view.h"

namespace kov::host {

// Rows of 8-bit pixels: one band laid out as an image's buffer lays it out, so that a loaded image takes them over
// without a copy, or bands interleaved as files store them. What the image costs is known from its header: the whole
// of it is reserved at once, and its pages are touched only as rows are written, so that a file whose header claims
// more than it holds costs only what it holds.
class DecodedRows {
 public:
  // Refuses sides above kMaxBufferSide as ErrorCode::kFileAccess, and throws std::bad_alloc where the host cannot hold
  // the image. Call it once the header has been checked against the bytes that can hold pixels.
  DecodedRows(int64_t width, int64_t height, int64_t bands);

  int64_t Width() const { return format_.width; }
  int64_t Height() const { return format_.height; }
  int64_t Bands() const { return format_.bands; }

  // Room for row y, zeroed where nothing was written yet.
  uint8_t* Row(int64_t y) const { return rows_ + y * pitch_; }

  // The pixels, with one row for each band, which rows of several bands become in place. Call it once, after the last
  // row.
  View BandRows();

  // One band as a buffer takes it over: the block and its pitch. Call it last, and only for one band.
  struct BufferBlock {
    HostBlock<> memory;
    int64_t pitch;
  };
  BufferBlock TakeBufferBlock();

 private:
  View format_;
  int64_t pitch_ = 0;
  HostBlock<> block_;
  uint8_t* rows_ = nullptr;
};

}  // namespace kov::host
