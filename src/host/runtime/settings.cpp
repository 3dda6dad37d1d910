/*
 * Keeps the process-wide settings in two small tables of atomics, and the per-thread ones in the
 * ThreadState of the calling thread. Table lookups run inside Serve, so an unknown item is
 * reported as an error, changes nothing and reads as zero.
 */
#include "host/api/settings.h"

#include <atomic>
#include <chrono>

#include "host/runtime/service.h"
#include "host/runtime/thread_state.h"

namespace kov {
namespace {

template <typename Item>
struct Setting {
  Item item;
  std::atomic<int64_t> value;
};

Setting<AppItem> appSettings[] = {
    {AppItem::kKernelPath, 0},        {AppItem::kAllocationPolicy, 0}, {AppItem::kStopRequested, 0},
    {AppItem::kErrorPresentation, 0}, {AppItem::kErrorPrinting, K_ON}, {AppItem::kCallTracing, 0},
};

Setting<SystemItem> systemSettings[] = {
    {SystemItem::kType, kHostSystemType},
    {SystemItem::kReportsModelDepth, K_OFF},
    {SystemItem::kReportsModelDepthAlso, K_OFF},
    {SystemItem::kFeatureBits, 0},
};

// Returns the atomic itself, so that one lookup serves both reading and writing. It throws for an
// item that is not in the table.
template <typename Item, size_t Count>
std::atomic<int64_t>& Find(Setting<Item> (&settings)[Count], Item item) {
  for (Setting<Item>& setting : settings) {
    if (setting.item == item) return setting.value;
  }
  host::RefuseUnknownItem();
}

}  // namespace

int64_t HostAppInquire(AppItem item) {
  return host::Serve([&] { return Find(appSettings, item).load(); });
}

void HostAppControl(AppItem item, int64_t value) {
  host::Serve([&] {
    // Every search, on every worker, sets the kernel path to the same value. Only reading keeps the cache line shared.
    if (std::atomic<int64_t>& setting = Find(appSettings, item); setting != value) setting = value;
    // The value above counts for all threads; this flag records which thread switched printing
    // off. Switching it on again clears the flag of the calling thread only.
    if (item == AppItem::kErrorPrinting) host::ThisThread().switchedErrorPrintingOff = value == K_OFF;
  });
}

int64_t HostSysInquire(SystemItem item) {
  return host::Serve([&] { return Find(systemSettings, item).load(); });
}

void HostSysControl(SystemItem item, int64_t value) {
  host::Serve([&] { Find(systemSettings, item) = value; });
}

int64_t HostIndexedInquire(ThreadItem /*item*/) { return host::ThisThread().observesInnerCalls; }

void HostIndexedControl(ThreadItem /*item*/, int64_t value) { host::ThisThread().observesInnerCalls = value; }

double HostDefaultInquire(TimerItem /*item*/) {
  // Seconds from an arbitrary start, so only differences mean something. Changes to the wall clock
  // do not disturb them.
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace kov
