#include "foundation/memory/checked_buffers.h"

#include "foundation/memory/checked_alloc.h"
#include "foundation/resources/host_id_holder.h"

namespace kov::pat {

void ForceAllocationFailure(double selector) {
  constexpr int64_t kImpossibleSide = INT64_MAX / 2;
  if (selector == kForceHeapFailure) FreeBlock(AllocBlockChecked(INT64_MAX));
  if (selector == kForceBufferFailure) HostBufferHolder().Alloc({kImpossibleSide, kImpossibleSide});
}

}  // namespace kov::pat
