// Owners of host objects, which free them on every way out of an operation.
#pragma once

#include <utility>

#include "host/host_api.h"

namespace kov::pat {

enum class Ownership { kOwned, kBorrowed };

// Holds one id, or none. An owned id is released, once, when another takes its place or the holder goes.
template <auto ReleaseId>
class HostIdHolder {
 public:
  HostIdHolder() = default;
  explicit HostIdHolder(KovId id, Ownership ownership = Ownership::kOwned) : id_(id), ownership_(ownership) {}
  HostIdHolder(HostIdHolder&& other) noexcept : id_(other.Detach()), ownership_(other.ownership_) {}
  HostIdHolder& operator=(HostIdHolder&& other) noexcept {
    Reset(other.Detach(), other.ownership_);
    return *this;
  }
  ~HostIdHolder() { Free(); }

  KovId Id() const { return id_; }
  explicit operator bool() const { return id_ != K_NULL; }

  // Resetting to the id already held never releases it. Returns the id.
  KovId Reset(KovId id, Ownership ownership = Ownership::kOwned) {
    if (id != id_ && id_ != K_NULL && ownership_ == Ownership::kOwned) ReleaseId(id_);
    ownership_ = ownership;
    return id_ = id;
  }

  void Free() { Reset(K_NULL); }

  // Hands the id to the caller without releasing it.
  [[nodiscard]] KovId Detach() { return std::exchange(id_, K_NULL); }

 private:
  KovId id_ = K_NULL;
  Ownership ownership_ = Ownership::kOwned;
};

class GraphicListHolder : public HostIdHolder<HostGraListFree> {
 public:
  GraphicListHolder() = default;
  GraphicListHolder(KovId list, Ownership ownership) : HostIdHolder(list, ownership) {}

  // Borrows a caller's id, where K_DEFAULT stands for the default graphics context.
  static GraphicListHolder Borrow(KovId id) {
    return {id == K_DEFAULT ? kDefaultGraphicsContext : id, Ownership::kBorrowed};
  }
};

// The three makers replace what was held and return the new id. When the host refuses, the holder is empty.
class HostBufferHolder : public HostIdHolder<HostBufFree> {
 public:
  using HostIdHolder::HostIdHolder;

  KovId Alloc(PixelSize size, PixelType type = PixelType::kUint8, BufferUse use = BufferUse::kImage) {
    return Reset(AllocUnheld(size, type, use));
  }
  KovId AllocChild(KovId parent, PixelRect area) { return Reset(AllocChildUnheld(parent, area)); }
  KovId Create(void* pixels, PixelSize size, int64_t pitch, PixelType type = PixelType::kUint8,
               BufferUse use = BufferUse::kImage) {
    return Reset(CreateUnheld(pixels, size, pitch, type, use));
  }

  // The same three, which hand the new id to the caller, who frees it; K_NULL when the host refuses.
  static KovId AllocUnheld(PixelSize size, PixelType type = PixelType::kUint8, BufferUse use = BufferUse::kImage) {
    return HostBufAlloc2d(size, type, use);
  }
  static KovId AllocChildUnheld(KovId parent, PixelRect area) { return HostBufChild2d(parent, area); }
  static KovId CreateUnheld(void* pixels, PixelSize size, int64_t pitch, PixelType type = PixelType::kUint8,
                            BufferUse use = BufferUse::kImage) {
    return HostBufCreate2d(pixels, size, pitch, type, use);
  }
};

using ModelBufferHolder = HostBufferHolder;

class ChildBufferHolder : public HostBufferHolder {
 public:
  ChildBufferHolder(KovId parent, PixelRect area) { AllocChild(parent, area); }
};

// A buffer whose pixels the module addresses directly.
class MappedBufferHolder : public HostBufferHolder {
 public:
  using HostBufferHolder::HostBufferHolder;

  // Null when nothing is held. Asked anew each time, so it can never outlive its buffer.
  const ImageDescriptor* Descriptor() const { return HostImageDescriptor(Id()); }
};

using MappedBufferHolder2 = MappedBufferHolder;

}  // namespace kov::pat
