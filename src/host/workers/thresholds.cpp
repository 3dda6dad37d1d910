// Each threshold is about the work that its kernels do in 50 microseconds. Less than that is done sooner than sleeping
// threads wake up.
#include "host/api/workers.h"

namespace kov {
namespace {

constexpr int64_t kPlainWork = 200'000;
constexpr int64_t kSseWork = 1'500'000;
constexpr int64_t kAvx2Work = 3'000'000;

}  // namespace

std::atomic<int64_t> HostMpScoreMapThresholdSse2 = kSseWork;
std::atomic<int64_t> HostMpPeakScanThreshold1 = kSseWork / 3;  // the work of one position, of up to nine
std::atomic<int64_t> HostMpPeakScanThreshold2 = kSseWork;
std::atomic<double> HostMpScoreMapThresholdAvx2Narrow = kAvx2Work;
std::atomic<double> HostMpScoreMapThresholdAvx2Wide = kAvx2Work;
std::atomic<double> HostMpPositionSumsThresholdC = kPlainWork;
std::atomic<double> HostMpPositionSumsThresholdSse2 = kSseWork;
std::atomic<double> HostMpPositionSumsThresholdAvx2 = kAvx2Work;
std::atomic<double> HostMpPositionSumsThresholdAvx2Step2 = 2 * kAvx2Work;
std::atomic<double> HostMpPositionDiffThresholdC = kPlainWork;
std::atomic<double> HostMpPositionDiffThresholdSse2 = kSseWork;
std::atomic<double> HostMpPositionDiffThresholdAvx2 = kAvx2Work;
std::atomic<double> HostMpPositionDiffThresholdAvx2Step2 = 2 * kAvx2Work;
std::atomic<double> HostMpWindowedThresholdAvx2 = kAvx2Work;
std::atomic<double> HostMpWindowedThresholdSse41 = kSseWork;

}  // namespace kov
