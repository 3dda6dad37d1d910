/*
 * Describes the processor that the host runs on. The first inquiry that needs it reads CPUID and
 * sysconf, and a function-local static keeps the answers for the rest of the process. Overrides
 * are not stored with them but asked for again on each call, so the measured values stay as they
 * were.
 */
#include "host/api/processor.h"

#include <cpuid.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>

#include "host/runtime/overrides.h"
#include "host/runtime/service.h"

namespace kov {
namespace {

struct Processor {
  VendorText vendor = {};
  int64_t family = 0;
  int64_t model = 0;
  int64_t stepping = 0;
  int64_t features = 0;
  int64_t cacheSizeKb = 0;
};

struct CpuidLeaf {
  uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

CpuidLeaf ReadLeaf(uint32_t number) {
  CpuidLeaf leaf;
  // A leaf that the processor does not have leaves the outputs untouched, so it reads as zeros.
  __get_cpuid(number, &leaf.eax, &leaf.ebx, &leaf.ecx, &leaf.edx);
  return leaf;
}

void ReadVendor(Processor& processor) {
  const CpuidLeaf leaf = ReadLeaf(0);
  // CPUID spreads the text over EBX, EDX and ECX in this order, and adds no terminator.
  const auto letters = std::bit_cast<std::array<uint8_t, 12>>(std::array{leaf.ebx, leaf.edx, leaf.ecx});
  std::copy(letters.begin(), letters.end(), processor.vendor);
}

// The family and the model as the vendors display them, with the extension fields counted in.
void ReadSignature(Processor& processor) {
  const uint32_t signature = ReadLeaf(1).eax;
  const uint32_t family = signature >> 8 & 0xF;
  const bool hasExtendedModel = family == 0x6 || family == 0xF;
  processor.family = family + (family == 0xF ? signature >> 20 & 0xFF : 0);
  // Shifting by 12 instead of 16 puts the extension right above the low four bits: signature
  // 0x906EA gives family 6, model 0x90 + 0xE = 158 and stepping 10.
  processor.model = (signature >> 4 & 0xF) + (hasExtendedModel ? signature >> 12 & 0xF0 : 0);
  processor.stepping = signature & 0xF;
}

// The built-ins also make sure that the operating system saves the wide registers.
int64_t ReadFeatures() {
  __builtin_cpu_init();
  const bool sse = __builtin_cpu_supports("sse2") && __builtin_cpu_supports("sse4.1");
  const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return (sse ? kFeatureSse : 0) | (avx2 ? kFeatureAvx2 : 0);
}

Processor Examine() {
  Processor processor;
  ReadVendor(processor);
  ReadSignature(processor);
  processor.features = ReadFeatures();
  // sysconf may give -1 or 0 for a level it does not know, so 0L is the floor. The larger level
  // counts, not the sum: 1 MB and 32 MB give 32768.
  processor.cacheSizeKb = std::max({sysconf(_SC_LEVEL2_CACHE_SIZE), sysconf(_SC_LEVEL3_CACHE_SIZE), 0L}) / 1024;
  return processor;
}

const Processor& ThisProcessor() {
  static const Processor kProcessor = Examine();
  return kProcessor;
}

}  // namespace

int64_t HostCacheInquire(ProcessorItem item) {
  return host::Serve([&] {
    const Processor& processor = ThisProcessor();
    switch (item) {
      case ProcessorItem::kFamily:
        return processor.family;
      case ProcessorItem::kModel:
        return processor.model;
      case ProcessorItem::kStepping:
        return processor.stepping;
      case ProcessorItem::kFeatures:
        return processor.features & host::OverrideValue(Override::kFeatureMask);
    }
    // Throws, so Serve reports the error and the caller gets zero.
    host::RefuseUnknownItem();
  });
}

void HostCacheInquire(VendorText& vendor) { std::copy_n(ThisProcessor().vendor, std::size(vendor), vendor); }

uint32_t HostCacheSizeKb() {
  const int64_t chosen = host::OverrideValue(Override::kCacheSizeKb);
  return static_cast<uint32_t>(chosen == K_DEFAULT ? ThisProcessor().cacheSizeKb : chosen);
}

}  // namespace kov
