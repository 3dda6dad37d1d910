// Making, freeing and describing buffers.
#include <algorithm>

#include "host/images/buffer.h"
#include "host/images/pixels.h"

namespace kov {

using namespace host;

namespace {

// The buffer is not const because asking for the stamp may draw a new one. Items that can only be
// written, such as kChanged and kReserveAttached, end in the refusal.
int64_t ReadItem(Buffer& buffer, BufItem item) {
  const View& view = buffer.Pixels();
  switch (item) {
    case BufItem::kWidth:
      return view.width;
    case BufItem::kHeight:
      return view.height;
    case BufItem::kBands:
      return view.bands;
    case BufItem::kType:
      return static_cast<int64_t>(view.type);
    case BufItem::kUse:
      return static_cast<int64_t>(buffer.Use());
    // The origin comes from the annotations, since the view of a child does not tell where it lies
    // in its parent.
    case BufItem::kOffsetX:
      return buffer.Notes().Origin().x;
    case BufItem::kOffsetY:
      return buffer.Notes().Origin().y;
    case BufItem::kSystem:
      return kDefaultSystem;
    case BufItem::kMemoryOwner:
      return view.id;
    case BufItem::kRegion:
      return buffer.Notes().Region();
    case BufItem::kStamp:
      return buffer.Stamp();
    case BufItem::kMemoryTraits:
      // Blocks of the host's own have padding before the pixels. Nothing is known of what
      // surrounds wrapped memory, so no such promise is made for it.
      return buffer.IsWrapped() ? 0 : kReadableBeyondEnds;
    case BufItem::kAddress:
      return reinterpret_cast<int64_t>(view.pixels);
    case BufItem::kPitch:
    case BufItem::kPitchBytes:
      return view.pitch;
    case BufItem::kRegionUse:
      return buffer.regionUse;
    case BufItem::kColorLayout:
      return buffer.colorLayout;
    case BufItem::kKernelAbsolute:
      return buffer.kernel.absolute;
    case BufItem::kKernelDivisor:
      return buffer.kernel.divisor;
    case BufItem::kKernelBorder:
      return buffer.kernel.border;
    case BufItem::kKernelSaturates:
      return buffer.kernel.saturates;
    case BufItem::kAttachedSize:
      return buffer.attached.size;
    case BufItem::kAttachedCapacity:
      // The capacity is the length of the vector, not the room that the vector may have reserved
      // beyond it.
      return std::ssize(buffer.attached.bytes);
    case BufItem::kAttachedIsFixed:
      return 0;
    case BufItem::kAttachedKind:
      return kAttachedInHostMemory;
    default:
      RefuseUnknownItem();
  }
}

// Moves only the mark of how many bytes are in use. The bytes themselves stay as they are, so
// raising the size uncovers zeros or older content.
void SetAttachedSize(AttachedData& attached, int64_t size) {
  Require(size >= 0 && size <= std::ssize(attached.bytes), L"The attached data exceeds its capacity.");
  attached.size = size;
}

void SetAttachedCapacity(AttachedData& attached, int64_t capacity) {
  Require(capacity >= 0 && capacity <= kMaxBufferSide, L"Invalid capacity for attached data.");
  // The range check must come first, since a negative capacity would turn into a huge unsigned
  // length. New bytes are zero.
  attached.bytes.resize(capacity);
  // Shrinking cuts the data as well: with 80 bytes in use, a capacity of 50 leaves 50, while a
  // capacity of 200 leaves 80.
  attached.size = std::min(attached.size, capacity);
}

void WriteItem(Buffer& buffer, BufItem item, int64_t value) {
  switch (item) {
    case BufItem::kChanged:
      // The value is ignored. This is how a caller that wrote through the pixel address reports
      // it, so that the stamps are renewed.
      buffer.Modify();
      break;
    case BufItem::kRegionUse:
      buffer.regionUse = value;
      break;
    case BufItem::kColorLayout:
      buffer.colorLayout = value;
      break;
    case BufItem::kKernelAbsolute:
      buffer.kernel.absolute = value;
      break;
    case BufItem::kKernelDivisor:
      // Checked before it is stored, so a refused divisor leaves the old one in force.
      Require(value >= 1, L"A kernel's divisor must be positive.");
      buffer.kernel.divisor = value;
      break;
    case BufItem::kKernelBorder:
      buffer.kernel.border = value;
      break;
    case BufItem::kKernelSaturates:
      buffer.kernel.saturates = value;
      break;
    case BufItem::kAttachedSize:
      SetAttachedSize(buffer.attached, value);
      break;
    case BufItem::kReserveAttached:
      SetAttachedCapacity(buffer.attached, value);
      break;
    default:
      RefuseUnknownItem();
  }
}

}  // namespace

KovId HostBufAllocColor(int64_t bands, PixelSize size, PixelType type, BufferUse use) {
  return Serve([&] { return Buffer::Allocate(bands, size, type, use); });
}

KovId HostBufChild2d(KovId parent, PixelRect area) {
  // The child takes its own share of the pixels, so it does not depend on the parent's id staying
  // registered.
  return Serve([&] { return Get<Buffer>(parent).MakeChild(area); });
}

KovId HostBufCreate2d(void* pixels, PixelSize size, int64_t pitch, PixelType type, BufferUse use) {
  return Serve([&] { return Buffer::Wrap(pixels, size, pitch, type, use); });
}

void HostBufFree(KovId buffer) {
  Serve([&] { Free<Buffer>(buffer); });
}

// Turns the arguments into a buffer of one row of doubles: {3, -1} gives a width of 2 with 3.0 and
// -1.0. An empty list is refused by Allocate, because the width would be 0.
KovId HostAllocUnused(std::span<const int64_t> arguments) {
  return Serve([&] {
    const KovId id = Buffer::Allocate(1, {std::ssize(arguments), 1}, PixelType::kDouble, BufferUse::kArray);
    // Modify rather than Pixels, so that filling the elements counts as a write.
    auto* elements = reinterpret_cast<double*>(Get<Buffer>(id).Modify().pixels);
    std::transform(arguments.begin(), arguments.end(), elements,
                   [](int64_t value) { return static_cast<double>(value); });
    return id;
  });
}

// The descriptor lies inside the buffer and not in a copy, so the pointer must not be used after
// the buffer is freed. An id that names no buffer gives null instead of a refusal.
const ImageDescriptor* HostImageDescriptor(KovId buffer) {
  const auto* found = Find<Buffer>(buffer);
  return found != nullptr ? &found->Pixels() : nullptr;
}

int64_t HostBufInquire(KovId buffer, BufItem item) {
  return Serve([&] { return ReadItem(Get<Buffer>(buffer), item); });
}

void HostBufControl(KovId buffer, BufItem item, int64_t value) {
  Serve([&] { WriteItem(Get<Buffer>(buffer), item, value); });
}

bool HostGetAttachedData(KovId buffer, std::span<std::byte> block) {
  return Serve([&] {
    const AttachedData& attached = Get<Buffer>(buffer).attached;
    // The block is measured against the bytes in use, not the capacity. Whatever it has beyond
    // them is left untouched.
    Require(std::ssize(block) >= attached.size, L"The block is too small for the attached data.");
    std::copy_n(attached.bytes.begin(), attached.size, block.begin());
    return true;
  });
}

bool HostPutAttachedData(KovId buffer, std::span<const std::byte> block) {
  return Serve([&] {
    AttachedData& attached = Get<Buffer>(buffer).attached;
    // Sets the size first because that refuses a block larger than the capacity, before a byte is
    // copied. The capacity does not grow here: it must have been reserved through
    // kReserveAttached.
    SetAttachedSize(attached, std::ssize(block));
    std::copy(block.begin(), block.end(), attached.bytes.begin());
    return true;
  });
}

}  // namespace kov
