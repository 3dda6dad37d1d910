// The pixels of an image file as its decoder gives them.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "host/api/memory.h"
#include "host/images/view.h"

namespace kov::host {

// Rows of 8-bit pixels with their bands interleaved, as files store them. Memory is touched only as rows are asked for,
// and grows with the last of them unless the file is likely to hold the whole image; so a file whose header claims more
// than it holds costs only what it holds.
class DecodedRows {
 public:
  // Refuses, as a file that is no image, sizes of no image that memory could hold. Reserves at once room for as many
  // rows as `fileBytes` of a file are likely to hold, without touching it, so that rows rarely move as they come.
  DecodedRows(int64_t width, int64_t height, int64_t bands, int64_t fileBytes);

  int64_t Width() const { return format_.width; }
  int64_t Height() const { return format_.height; }
  int64_t Bands() const { return format_.bands; }

  // Room for row y, zeroed where nothing was written yet.
  uint8_t* Row(int64_t y);

  // Turns every row into one row for each band, in place, and gives the pixels. Call it once, after the last row.
  View BandRows();
  // Turns every row of colours into its grey, in place, and gives the pixels in one band. Call it once, after the last
  // row, in place of BandRows.
  View GreyRows();

  // Rows of one band that a file is likely to hold whole are kept as an image's buffer lays them out, in a block that
  // is reserved whole and filled as they come. Gives that block, for a buffer to take over; nothing for rows kept
  // otherwise. Call it last.
  struct BufferBlock {
    HostBlock<> memory;
    int64_t pitch;
  };
  std::optional<BufferBlock> TakeBufferBlock();

 private:
  View format_;
  int64_t rowBytes_;
  std::vector<uint8_t> bytes_;
  HostBlock<> block_;  // in place of bytes_
  int64_t pitch_ = 0;  // of the rows in block_
};

}  // namespace kov::host
