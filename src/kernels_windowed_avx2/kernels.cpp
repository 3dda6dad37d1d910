/*
 * Instantiates the shared kernel template for AVX2: two sum widths, two map elements and five
 * scores make twenty functions. Each passes its job and worker number straight to RunKernel, with
 * the sum width and the formula as template arguments. The traits included here sit in an unnamed
 * namespace, so this file has its own copy, which the linker cannot merge with one built for
 * another instruction set.
 */
#include "kernels_windowed_avx2/kernels.h"

#include "kernels_windowed/kernel_template.h"
#include "kernels_windowed_avx2/traits.h"

namespace kov::pat {
namespace {

using enum Formula;
using U16Job = WindowedCorrelationJob<uint16_t>;
using F32Job = WindowedCorrelationJob<float>;

// Squares of 8-bit pixels reach 255 * 255 = 65025, so 32 bits hold the sum of 66051 of them at
// worst. A window of 257 by 257 pixels, 66049 in all, still fits; one of 256 by 259, 66304 in all,
// may wrap.
struct Sum32 {
  using Isa = WindowedAvx2;
  using Sum = uint32_t;
  static constexpr FamilyRules kRules{.fusesTerms = true, .saturatesCovarianceBits = true};
};

// Differs from Sum32 in the sum type alone. With 64 bits, the limit for squares lies beyond 10^14
// pixels.
struct Sum64 {
  using Isa = WindowedAvx2;
  using Sum = uint64_t;
  static constexpr FamilyRules kRules{.fusesTerms = true, .saturatesCovarianceBits = true};
};

}  // namespace

// clang-format off
void WindowedKernelAvx2Sum32U16Sub4000(const U16Job& job, int64_t worker) { RunKernel<Sum32, kCoefficient>(job, worker); }
// All kernels of one map element share a signature, so the compiler cannot notice a formula that
// does not belong to its name.
void WindowedKernelAvx2Sum32U16Sub4001(const U16Job& job, int64_t worker) { RunKernel<Sum32, kSquared>(job, worker); }
void WindowedKernelAvx2Sum32U16Sub4002(const U16Job& job, int64_t worker) { RunKernel<Sum32, kPositiveCoefficient>(job, worker); }
void WindowedKernelAvx2Sum32U16Sub4003(const U16Job& job, int64_t worker) { RunKernel<Sum32, kPositiveSquared>(job, worker); }
void WindowedKernelAvx2Sum32U16Kind2(const U16Job& job, int64_t worker)   { RunKernel<Sum32, kCovariance>(job, worker); }

// With a float map the sums remain unsigned integers; the job's element type is what changes.
void WindowedKernelAvx2Sum32F32Sub4000(const F32Job& job, int64_t worker) { RunKernel<Sum32, kCoefficient>(job, worker); }
void WindowedKernelAvx2Sum32F32Sub4001(const F32Job& job, int64_t worker) { RunKernel<Sum32, kSquared>(job, worker); }
void WindowedKernelAvx2Sum32F32Sub4002(const F32Job& job, int64_t worker) { RunKernel<Sum32, kPositiveCoefficient>(job, worker); }
void WindowedKernelAvx2Sum32F32Sub4003(const F32Job& job, int64_t worker) { RunKernel<Sum32, kPositiveSquared>(job, worker); }
void WindowedKernelAvx2Sum32F32Kind2(const F32Job& job, int64_t worker)   { RunKernel<Sum32, kCovariance>(job, worker); }

void WindowedKernelAvx2Sum64U16Sub4000(const U16Job& job, int64_t worker) { RunKernel<Sum64, kCoefficient>(job, worker); }
void WindowedKernelAvx2Sum64U16Sub4001(const U16Job& job, int64_t worker) { RunKernel<Sum64, kSquared>(job, worker); }
void WindowedKernelAvx2Sum64U16Sub4002(const U16Job& job, int64_t worker) { RunKernel<Sum64, kPositiveCoefficient>(job, worker); }
void WindowedKernelAvx2Sum64U16Sub4003(const U16Job& job, int64_t worker) { RunKernel<Sum64, kPositiveSquared>(job, worker); }
void WindowedKernelAvx2Sum64U16Kind2(const U16Job& job, int64_t worker)   { RunKernel<Sum64, kCovariance>(job, worker); }

void WindowedKernelAvx2Sum64F32Sub4000(const F32Job& job, int64_t worker) { RunKernel<Sum64, kCoefficient>(job, worker); }
void WindowedKernelAvx2Sum64F32Sub4001(const F32Job& job, int64_t worker) { RunKernel<Sum64, kSquared>(job, worker); }
void WindowedKernelAvx2Sum64F32Sub4002(const F32Job& job, int64_t worker) { RunKernel<Sum64, kPositiveCoefficient>(job, worker); }
void WindowedKernelAvx2Sum64F32Sub4003(const F32Job& job, int64_t worker) { RunKernel<Sum64, kPositiveSquared>(job, worker); }
void WindowedKernelAvx2Sum64F32Kind2(const F32Job& job, int64_t worker)   { RunKernel<Sum64, kCovariance>(job, worker); }
// clang-format on

}  // namespace kov::pat
