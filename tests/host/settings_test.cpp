/*
 * Checks the host's inquiry and control calls against values known from elsewhere: processor facts
 * are compared with /proc/cpuinfo, and settings are written through one call and read back through
 * another. Because settings outlive the call that makes them, the caps test holds scope objects
 * and sets the defaults again, and the application test puts its flag back to 0.
 */
#include <fstream>
#include <string>

#include "host_test.h"

namespace kov::test {
namespace {

using Settings = HostTest;

// The first value of a field in the kernel's description of the processor.
std::string CpuInfo(const std::string& field) {
  std::ifstream file("/proc/cpuinfo");
  for (std::string line; std::getline(file, line);) {
    // The tab keeps "model" from matching the "model name" line. The value starts two characters
    // on, past the colon and its space.
    if (line.starts_with(field + "\t")) return line.substr(line.find(':') + 2);
  }
  return {};
}

TEST_F(Settings, TheProcessorIsDescribedAsTheKernelDoes) {
  VendorText vendor;
  HostCacheInquire(vendor);
  EXPECT_EQ(EncodeUtf8(vendor), CpuInfo("vendor_id"));
  EXPECT_EQ(std::to_string(HostCacheInquire(ProcessorItem::kFamily)), CpuInfo("cpu family"));
  EXPECT_EQ(std::to_string(HostCacheInquire(ProcessorItem::kModel)), CpuInfo("model"));
  // The appended space lets the last flag of the list match a pattern such as " avx2 ", while the
  // spaces in the pattern keep longer names from matching.
  const auto has = [flags = CpuInfo("flags") + " "](const char* flag) { return flags.find(flag) != std::string::npos; };
  EXPECT_EQ(HostCacheInquire(ProcessorItem::kFeatures),
            (has(" sse4_1 ") ? kFeatureSse : 0) | (has(" avx2 ") && has(" fma ") ? kFeatureAvx2 : 0));
}

TEST_F(Settings, CapsAndCountsTakeEffectAndBadValuesChangeNothing) {
  const FeatureMaskScope restoreMask(kAllFeatures);
  const WorkerCountScope restoreCount(K_DEFAULT);
  const int64_t features = HostCacheInquire(ProcessorItem::kFeatures);
  const int64_t workers = KovWorkerCount();

  KovSetInstructionSetCap(K_INSTRUCTIONS_SSE41);
  KovSetWorkerCount(3);
  for (const int64_t bad : {0, -1, K_MAX_WORKERS + 1}) {
    for (const auto set : {KovSetInstructionSetCap, KovSetWorkerCount, KovSetArgumentChecking}) {
      set(bad);
      EXPECT_EQ(KovErrorCode(), K_ERROR_INVALID_PARAMETER);
    }
  }
  // Still the cap and the count of 3 set before the loop, so none of the refused calls replaced
  // them.
  EXPECT_EQ(HostCacheInquire(ProcessorItem::kFeatures), features & kFeatureSse);
  EXPECT_EQ(HostMpProcessorCount(), 3);

  KovSetInstructionSetCap(K_DEFAULT);
  KovSetWorkerCount(K_DEFAULT);
  EXPECT_EQ(HostCacheInquire(ProcessorItem::kFeatures), features);
  EXPECT_EQ(KovWorkerCount(), workers);
}

TEST_F(Settings, ApplicationItemsAreKeptApart) {
  HostAppControl(AppItem::kStopRequested, 1);
  EXPECT_EQ(HostAppFlagInquire(AppFlag::kStopRequested), 1);
  EXPECT_EQ(HostAppInquire(AppItem::kAllocationPolicy), 0);
  HostAppControl(AppItem::kStopRequested, 0);
  EXPECT_EQ(HostSysInquire(SystemItem::kType), kHostSystemType);
  HostAppControl(static_cast<AppItem>(1), 1);
  EXPECT_EQ(TakeError(), ErrorCode::kInvalidParameter);
}

}  // namespace
}  // namespace kov::test
