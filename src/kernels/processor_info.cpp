/*
 * Turns what the host knows about the processor into a vendor, two numbers and the flags by which
 * kernels are chosen. The getters all go through QueryProcessorInfo, which joins an identity kept
 * in a static with a feature word fetched at each call.
 */
#include "kernels/processor_info.h"

#include <algorithm>

namespace kov::pat {
namespace {

// Not towlower, whose answer depends on the application's locale.
bool EqualIgnoringCase(std::wstring_view a, std::wstring_view b) {
  // Folds A to Z alone; other characters must match exactly. Texts of different length compare
  // unequal.
  const auto lower = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? c - L'A' + L'a' : c; };
  return std::ranges::equal(a, b, {}, lower, lower);
}

ProcessorInfo ReadIdentity() {
  VendorText vendor{};
  HostCacheInquire(vendor);
  return {.vendor = VendorFromName(vendor),
          .family = HostCacheInquire(ProcessorItem::kFamily),
          .model = HostCacheInquire(ProcessorItem::kModel)};
}

}  // namespace

ProcessorVendor VendorFromName(std::wstring_view name) {
  if (EqualIgnoringCase(name, L"GenuineIntel")) return ProcessorVendor::kIntel;
  if (EqualIgnoringCase(name, L"AuthenticAMD")) return ProcessorVendor::kAmd;
  return ProcessorVendor::kOther;
}

ProcessorInfo QueryProcessorInfo() {
  // The language runs this initialiser once, even when threads arrive together. Its featureWord
  // stays 0, so the copy must get the current one before it is returned.
  static const ProcessorInfo identity = ReadIdentity();
  ProcessorInfo info = identity;
  info.featureWord = HostCacheInquire(ProcessorItem::kFeatures);
  return info;
}

ProcessingPathFlags GetSimdFlags() {
  using enum ProcessingPathFlags;
  const ProcessorInfo info = QueryProcessorInfo();
  return (info.Has(ProcessorFeature::kSse) ? kSse : kPlain) | (info.Has(ProcessorFeature::kAvx2) ? kAvx2 : kPlain);
}

bool ProcessorHasSse() { return QueryProcessorInfo().Has(ProcessorFeature::kSse); }
bool ProcessorHasAvx2() { return QueryProcessorInfo().Has(ProcessorFeature::kAvx2); }
ProcessorVendor GetProcessorVendor() { return QueryProcessorInfo().vendor; }
int64_t GetProcessorFamily() { return QueryProcessorInfo().family; }
int64_t GetProcessorModel() { return QueryProcessorInfo().model; }

}  // namespace kov::pat
