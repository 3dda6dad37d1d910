#include "host/images/decoded_rows.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "host/images/buffer.h"
#include "host/images/pixels.h"
#include "host/runtime/memory.h"
#include "host/runtime/service.h"

namespace kov::host {

DecodedRows::DecodedRows(int64_t width, int64_t height, int64_t bands, int64_t fileBytes)
    : format_{.width = width, .height = height, .bands = bands}, rowBytes_(0) {
  int64_t bytes = 0;
  const bool fits = width > 0 && height > 0 && !__builtin_mul_overflow(width, bands, &rowBytes_) &&
                    !__builtin_mul_overflow(rowBytes_, height, &bytes) &&
                    static_cast<uint64_t>(bytes) <= bytes_.max_size();
  Require(fits, L"The image file holds no image of a possible size.", ErrorCode::kFileAccess);
  // Files rarely hold more than this many bytes of pixels in each of theirs.
  constexpr int64_t kLikelyExpansion = 32;
  const bool likelyWhole = fileBytes > bytes / kLikelyExpansion;
  if (likelyWhole && bands == 1 && !TooLargeForBuffer(SizeOf(format_))) {
    pitch_ = BufferPitch(width);
    block_.reset(static_cast<uint8_t*>(ZeroedMemory(int64_t{kHostPadding} + pitch_ * height)));
    if (block_ == nullptr) throw std::bad_alloc();
    return;
  }
  bytes_.reserve(static_cast<size_t>(likelyWhole ? bytes : fileBytes * kLikelyExpansion));
}

std::optional<DecodedRows::BufferBlock> DecodedRows::TakeBufferBlock() {
  if (block_ == nullptr) return std::nullopt;
  return BufferBlock{std::move(block_), pitch_};
}

uint8_t* DecodedRows::Row(int64_t y) {
  if (block_ != nullptr) return block_.get() + kHostPadding + y * pitch_;
  const auto needed = static_cast<size_t>((y + 1) * rowBytes_);
  if (needed > bytes_.size()) {
    const auto whole = static_cast<size_t>(format_.height * rowBytes_);
    bytes_.reserve(std::min(whole, std::max(needed, 2 * bytes_.capacity())));
    bytes_.resize(needed);
  }
  return bytes_.data() + y * rowBytes_;
}

View DecodedRows::GreyRows() {
  if (format_.bands == 1) return BandRows();
  Row(format_.height - 1);
  for (int64_t y = 0; y < format_.height; ++y) GreyOfColours(Row(y), format_.width, bytes_.data() + y * format_.width);
  View view = format_;
  view.bands = 1;
  view.pixels = bytes_.data();
  view.pitch = format_.width;
  view.bandPitch = format_.width;
  return view;
}

View DecodedRows::BandRows() {
  Row(format_.height - 1);
  View view = format_;
  view.pixels = Row(0);
  view.pitch = block_ != nullptr ? pitch_ : rowBytes_;
  view.bandPitch = format_.width;
  if (format_.bands == 1) return view;

  std::vector<uint8_t> interleaved(rowBytes_);
  for (int64_t y = 0; y < format_.height; ++y) {
    std::memcpy(interleaved.data(), Row(y), rowBytes_);
    for (int64_t band = 0; band < format_.bands; ++band) {
      uint8_t* to = ::kov::host::Row(view, y, band);
      for (int64_t x = 0; x < format_.width; ++x) to[x] = interleaved[x * format_.bands + band];
    }
  }
  return view;
}

}  // namespace kov::host
