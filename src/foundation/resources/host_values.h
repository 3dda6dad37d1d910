// Small readers of values that the host and the loader keep.
#pragma once

#include <dlfcn.h>

#include "host/host_api.h"

namespace kov::pat {

class WorkerContextRef {
 public:
  explicit WorkerContextRef(WorkerContext* context = nullptr) : context_(context) {}

  // Null outside a worker.
  void* WorkerBlock() const { return context_ != nullptr ? HostMpWorkerBlock(context_) : nullptr; }

 private:
  WorkerContext* context_;
};

inline int64_t ReadPeakScanThreshold1() { return HostMpPeakScanThreshold1.load(std::memory_order_relaxed); }
inline int64_t ReadPeakScanThreshold2() { return HostMpPeakScanThreshold2.load(std::memory_order_relaxed); }

// The address at which the module's binary was loaded.
inline const void* ModuleHandle() {
  Dl_info module{};
  dladdr(reinterpret_cast<const void*>(&ModuleHandle), &module);
  return module.dli_fbase;
}

}  // namespace kov::pat
