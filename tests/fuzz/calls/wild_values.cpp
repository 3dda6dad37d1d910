/*
 * Draws values from the front of one span of bytes, so what a draw gives depends on all the draws
 * before it. Everything comes down to Byte, which shortens the span and gives 0 once it is empty.
 * Rarely decides between ordinary values and wild ones, and that 0 makes it false, so an exhausted
 * input ends in ordinary values.
 */
#include "fuzz/calls/wild_values.h"

#include <bit>
#include <cmath>
#include <limits>

#include "kov/kpat.h"

namespace kov::test {
namespace {

constexpr int64_t kLeast = std::numeric_limits<int64_t>::min();
constexpr int64_t kMost = std::numeric_limits<int64_t>::max();

constexpr int64_t kEdgeIntegers[] = {0,
                                     1,
                                     2,
                                     3,
                                     -1,
                                     -2,
                                     -30,
                                     100,
                                     255,
                                     256,
                                     32767,
                                     32768,
                                     -32768,
                                     65535,
                                     65536,
                                     INT32_MAX,
                                     INT32_MIN,
                                     1LL << 32,
                                     kMost,
                                     kMost - 1,
                                     kLeast,
                                     1LL << 62,
                                     K_DEFAULT,
                                     K_ON,
                                     K_OFF,
                                     K_EVERY,
                                     K_KEEP,
                                     K_STEP_FROM_PATTERN,
                                     K_LEVEL_FROM_ANALYSIS};

// 5e-324 is the smallest positive double, 3e38 almost fills a float, and 1e300 overflows one.
constexpr double kEdgeReals[] = {-0.0, 5e-324, 1e-9,  0.05,   -0.5,     360,       -360, 1e9,
                                 3e38, -3e38,  1e300, -1e300, INFINITY, -INFINITY, NAN};

}  // namespace

uint8_t WildValues::Byte() {
  if (bytes_.empty()) return 0;
  const uint8_t byte = bytes_.front();
  bytes_ = bytes_.subspan(1);
  return byte;
}

uint64_t WildValues::Word() {
  uint64_t word = 0;
  // Lowest byte first; missing bytes count as 0, so a remainder of 1, 2 gives 513.
  for (int shift = 0; shift < 64; shift += 8) word |= uint64_t{Byte()} << shift;
  return word;
}

// One byte reaches at most 256 values from the least upwards, and most must not be below least.
// Between(-20, 90) has 111 values, so byte 200 gives -20 + 89 = 69.
int64_t WildValues::Between(int64_t least, int64_t most) { return least + Byte() % (most - least + 1); }

bool WildValues::Rarely() { return Byte() % 16 == 15; }

int64_t WildValues::WildInteger() {
  switch (Byte() % 4) {
    // A quarter are small signed numbers, a quarter any 64 bits, and half edges.
    case 0:
      return static_cast<int8_t>(Byte());
    case 1:
      return static_cast<int64_t>(Word());
    default:
      return Pick<int64_t>(kEdgeIntegers);
  }
}

double WildValues::WildReal() {
  switch (Byte() % 4) {
    case 0:
      return std::bit_cast<double>(Word());
    case 1:
      return Pick<double>(kEdgeReals);
    default:
      return static_cast<double>(WildInteger());
  }
}

double WildValues::Real(double least, double most) {
  // Fits in the one byte that Between draws, and includes both ends. From -360 to 360 a step is 3,
  // so 150 gives 90.
  constexpr int64_t kSteps = 240;
  return Rarely() ? WildReal() : least + (most - least) * static_cast<double>(Between(0, kSteps)) / kSteps;
}

int64_t WildValues::Extent() {
  constexpr int64_t kLargest = 96;
  return Rarely() ? Pick<int64_t>({0, -1, kLeast, kMost, 1LL << 44, 1LL << 62}) : Between(1, kLargest);
}

}  // namespace kov::test
