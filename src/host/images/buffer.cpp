/*
 * Makes pixel buffers in three ways: in fresh zeroed memory, in a block handed over, or around
 * memory that stays the caller's. Format, pitch and total size are checked first and the object is
 * registered last, so a refusal leaves no id behind. A child has its own view and annotations but
 * holds its parent's PixelStore, so an owned block lives until the last holder goes. Writers count
 * their writes in that store, and Stamp compares the count with the one it saw before.
 */
#include "host/images/buffer.h"

#include <utility>

#include "host/api/numbers.h"
#include "host/images/pixels.h"
#include "host/runtime/memory.h"

namespace kov::host {
namespace {

constexpr int64_t kMaxBufferBytes = int64_t{1} << 47;  // the address space
constexpr const wchar_t* kTooLarge = L"The image is too large.";
constexpr const wchar_t* kBadPitch = L"The pitch does not fit the image.";

// Shared by all buffers, so no two draws give the same number. The first draw gives 1, which
// leaves 0 to mean that a buffer has no stamp yet.
std::atomic<int64_t> lastStamp = 0;

bool IsPixelType(PixelType type) {
  using enum PixelType;
  return type == kUint8 || type == kUint16 || type == kInt8 || type == kFloat || type == kDouble;
}

// The view returned describes a format only; its address and pitch are filled in later by
// ViewLike.
View CheckedFormat(int64_t bands, PixelSize size, PixelType type) {
  Require(size.width >= 1 && size.height >= 1, L"The width and height must be positive.");
  Require(size.width <= kMaxBufferSide && size.height <= kMaxBufferSide, kTooLarge);
  Require(bands == 1 || bands == kMaxBands, L"An image must have 1 or 3 bands.");
  Require(IsPixelType(type), L"Unsupported pixel type.");
  return {.width = size.width, .height = size.height, .bands = bands, .type = type};
}

// Dividing the limit avoids a product that could overflow. The height and bands must already be
// known to be positive. With 2^30 rows of one band, the pitch may be at most 2^47 / 2^30 = 131072
// bytes.
bool IsAddressable(const View& view, int64_t pitch) { return pitch <= kMaxBufferBytes / (view.height * view.bands); }

}  // namespace

// Rows that lie a multiple of 1 KiB apart would compete for the same few cache sets whenever a column is walked.
int64_t BufferPitch(int64_t rowBytes) {
  constexpr int64_t kConflictingStride = 1024;
  const int64_t pitch = RoundUp(rowBytes, kHostBlockAlignment);
  // One more alignment step breaks the conflict. Were the alignment 64, a row of 1000 bytes would
  // round up to 1024 and then get a pitch of 1088.
  return pitch % kConflictingStride == 0 ? pitch + int64_t{kHostBlockAlignment} : pitch;
}

bool TooLargeForBuffer(PixelSize size) {
  const View format{.width = size.width, .height = size.height, .bands = 1};
  // The sides are tested first, so that IsAddressable does not divide by a height of 0.
  return size.width < 1 || size.height < 1 || size.width > kMaxBufferSide || size.height > kMaxBufferSide ||
         !IsAddressable(format, BufferPitch(size.width));
}

Buffer::Buffer(const View& view, BufferUse use, std::shared_ptr<PixelStore> store,
               std::shared_ptr<Annotations> annotations)
    : Object(kType), view_(view), use_(use), store_(std::move(store)), annotations_(std::move(annotations)) {}

KovId Buffer::Publish(std::unique_ptr<Buffer> buffer) {
  // Taken before the move, which empties the pointer but leaves the object where it is.
  View& view = buffer->view_;
  view.id = Register(std::move(buffer));
  return view.id;
}

KovId Buffer::PublishOutermost(const View& view, BufferUse use, HostBlock<> block) {
  auto store = std::make_shared<PixelStore>();
  store->whole = view;
  store->block = std::move(block);
  return Publish(std::unique_ptr<Buffer>(new Buffer(view, use, std::move(store), std::make_shared<Annotations>())));
}

KovId Buffer::Allocate(int64_t bands, PixelSize size, PixelType type, BufferUse use) {
  const View format = CheckedFormat(bands, size, type);
  const int64_t pitch = BufferPitch(RowBytes(format));
  Require(IsAddressable(format, pitch), kTooLarge);
  // IsAddressable has bounded the product, so this sum cannot overflow. The padding lies before
  // the first pixel.
  HostBlock<> block(static_cast<uint8_t*>(ZeroedMemory(int64_t{kHostPadding} + pitch * size.height * bands)));
  if (block == nullptr) throw std::bad_alloc();
  const View view = ViewLike(format, block.get() + kHostPadding, pitch);
  return PublishOutermost(view, use, std::move(block));
}

// The pitch is worked out again from the size, so the block must have been laid out with the same
// padding and BufferPitch. The block is released if the size is refused.
KovId Buffer::Adopt(PixelSize size, HostBlock<> block, BufferUse use) {
  const View format = CheckedFormat(1, size, PixelType::kUint8);
  const int64_t pitch = BufferPitch(RowBytes(format));
  Require(IsAddressable(format, pitch), kTooLarge);
  const View view = ViewLike(format, block.get() + kHostPadding, pitch);
  return PublishOutermost(view, use, std::move(block));
}

KovId Buffer::Wrap(void* pixels, PixelSize size, int64_t pitch, PixelType type, BufferUse use) {
  Require(pixels != nullptr, L"The pixel address is null.");
  const View format = CheckedFormat(1, size, type);
  Require(pitch >= 0 && pitch <= kMaxBufferBytes, kBadPitch);
  // The caller counts the pitch in elements, the view in bytes: 640 doubles make 5120. The bound
  // above keeps this product from overflowing.
  const int64_t pitchBytes = pitch * BytesPerElement(type);
  CheckPitch(format, pitchBytes);
  // The null block marks the memory as wrapped, so the buffer does not free it.
  return PublishOutermost(ViewLike(format, pixels, pitchBytes), use, nullptr);
}

KovId Buffer::MakeChild(PixelRect area) const {
  const PixelRect inside = Clip(area, view_);
  Require(area.x >= 0 && area.y >= 0 && inside.width > 0,
          L"A child must have a positive size and start in its parent.");
  auto annotations = std::make_shared<Annotations>(annotations_, PixelPoint{area.x, area.y});
  std::unique_ptr<Buffer> child(new Buffer(SubView(view_, inside), use_, store_, std::move(annotations)));
  // These two settings are copied once and may differ later. The kernel options and attached data
  // are not inherited.
  child->regionUse = regionUse;
  child->colorLayout = colorLayout;
  return Publish(std::move(child));
}

const View& Buffer::Modify() {
  ++store_->writeCount;
  return view_;
}

// Stamps are drawn when they are asked for, so a write costs the same however many children there are.
int64_t Buffer::Stamp() {
  const std::lock_guard lock(stampMutex_);
  // Read once, so that a write that comes during the call leaves a difference for the next call to
  // find.
  const uint64_t writeCount = store_->writeCount;
  // A new buffer has both counts at 0, so the missing stamp must be tested too. Several writes
  // between two calls cost one new stamp.
  if (stamp_ == 0 || stampedWriteCount_ != writeCount) {
    stamp_ = ++lastStamp;
    stampedWriteCount_ = writeCount;
  }
  return stamp_;
}

Buffer& GetMono8(KovId id) {
  auto& buffer = Get<Buffer>(id);
  const View& view = buffer.Pixels();
  Require(view.bands == 1 && view.type == PixelType::kUint8, L"Supports only 8 bits unsigned images.");
  return buffer;
}

void CheckPitch(const View& view, int64_t pitch) {
  Require(pitch >= RowBytes(view) && IsAddressable(view, pitch), kBadPitch);
}

}  // namespace kov::host
