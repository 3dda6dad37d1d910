#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "host/api/memory.h"
#include "host/images/annotations.h"
#include "host/images/view.h"
#include "host/runtime/registry.h"

namespace kov::host {

// The pixels that a buffer and all its children share.
struct PixelStore {
  View whole;
  HostBlock<> block;  // null for wrapped memory
  std::atomic<uint64_t> writeCount = 0;
};

// How a buffer acts as a filter kernel; see BufItem.
struct KernelOptions {
  int64_t absolute = K_OFF;
  int64_t divisor = 1;
  int64_t border = K_DEFAULT;
  int64_t saturates = K_OFF;
};

struct AttachedData {
  std::vector<std::byte> bytes;  // as many as the capacity
  int64_t size = 0;
};

class Buffer : public Object {
 public:
  static constexpr ObjectType kType = ObjectType::kImage;
  static constexpr const wchar_t* kWrongId = L"The id does not name an image.";

  // All three refuse impossible formats and sizes.
  static KovId Allocate(int64_t bands, PixelSize size, PixelType type, BufferUse use);
  static KovId Wrap(void* pixels, PixelSize size, int64_t pitch, PixelType type, BufferUse use);
  // Takes over a block of one band of 8-bit pixels laid out as Allocate lays it out, with BufferPitch.
  static KovId Adopt(PixelSize size, HostBlock<> block, BufferUse use);
  KovId MakeChild(PixelRect area) const;

  const View& Pixels() const { return view_; }
  const View& OutermostPixels() const { return store_->whole; }
  bool IsWrapped() const { return store_->block == nullptr; }
  BufferUse Use() const { return use_; }
  Annotations& Notes() const { return *annotations_; }

  // For writers: renews the stamps of all buffers that share the pixels. Call it once nothing can be refused any more.
  const View& Modify();

  int64_t Stamp();

  int64_t regionUse = kRegionApplied;
  int64_t colorLayout = K_DEFAULT;
  KernelOptions kernel;
  AttachedData attached;

 private:
  Buffer(const View& view, BufferUse use, std::shared_ptr<PixelStore> store, std::shared_ptr<Annotations> annotations);
  static KovId Publish(std::unique_ptr<Buffer> buffer);
  static KovId PublishOutermost(const View& view, BufferUse use, HostBlock<> block);

  View view_;
  BufferUse use_;
  std::shared_ptr<PixelStore> store_;
  std::shared_ptr<Annotations> annotations_;

  std::mutex stampMutex_;
  int64_t stamp_ = 0;
  uint64_t stampedWriteCount_ = 0;
};

// Refuses any other format too.
Buffer& GetMono8(KovId id);

// The pitch of the rows of an allocated buffer, in bytes.
int64_t BufferPitch(int64_t rowBytes);

// Whether Allocate refuses a buffer of one band of 8-bit pixels of this size.
bool TooLargeForBuffer(PixelSize size);

// Refuses a pitch in bytes that is less than a row, or so large that the last row has no address.
void CheckPitch(const View& view, int64_t pitch);

}  // namespace kov::host
