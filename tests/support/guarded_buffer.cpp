/*
 * Maps whole pages between two inaccessible ones and sets the buffer against either.
 */
#include "support/guarded_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <new>

namespace kov::test {

GuardedBuffer::GuardedBuffer(size_t bytes, Guard guard) : size_(bytes) {
  const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t usable = (bytes + page - 1) / page * page;
  mappingSize_ = usable + 2 * page;
  void* mapping = mmap(nullptr, mappingSize_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) throw std::bad_alloc();
  mapping_ = static_cast<uint8_t*>(mapping);
  mprotect(mapping_ + page, usable, PROT_READ | PROT_WRITE);
  // With pages of 4096 bytes, 100 bytes under kAfter begin at 3996 in the usable page, so index
  // 100 faults.
  data_ = mapping_ + page + (guard == Guard::kAfter ? usable - bytes : 0);
}

GuardedBuffer::~GuardedBuffer() { munmap(mapping_, mappingSize_); }

}  // namespace kov::test
