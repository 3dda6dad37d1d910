// What an application's floating-point modes do to a find: nothing.

#include <immintrin.h>

#include <vector>

#include "support/angle_fixture.h"
#include "support/child_process.h"
#include "support/host_scopes.h"

namespace kov::test {
namespace {

// Control bits of the vector unit: rounding toward zero, flush to zero and denormals as zero, all exceptions masked.
constexpr uint32_t kTowardZeroFlushing = 0x7F80 | 0x8040;
constexpr uint32_t kAllExceptionsUnmasked = 0x0000;
constexpr uint32_t kControlBits = 0xFFC0;

class FloatingPointModesTest : public ApiTest {
 protected:
  FloatingPointModesTest() {
    SetPreciseAngleSearch(angleModel_, {0, 40, 40});
    KpatSetNumber(angleModel_, 2);
    KpatSetNumber(uprightModel_, 2);
    KpatPreprocModel(K_NULL, angleModel_, K_DEFAULT);
    KpatPreprocModel(K_NULL, uprightModel_, K_DEFAULT);
  }

  // Everything that two finds give, one after the other.
  std::vector<Occurrence> FindAll() const {
    std::vector<Occurrence> found = Find(turned_, angleModel_);
    for (const Occurrence& occurrence : Find(upright_, uprightModel_)) found.push_back(occurrence);
    return found;
  }

  // The finds under the given control bits; afterwards those bits must still be set.
  std::vector<Occurrence> FindAllUnder(uint32_t control) const {
    const uint32_t saved = _mm_getcsr();
    _mm_setcsr(control);
    std::vector<Occurrence> found = FindAll();
    const uint32_t after = _mm_getcsr() & kControlBits;
    _mm_setcsr(saved);
    EXPECT_EQ(after, control & kControlBits);
    return found;
  }

  static constexpr Workpiece kWorkpiece{40, 32};
  const HostImage turned_ = ToImage(SceneWith(kWorkpiece, {{100.3, 80.6, 13.7}, {220.8, 150.1, -21.35}}));
  const HostImage upright_ = ToImage(SceneWith(kWorkpiece, {{60.4, 170.2}, {250.7, 60.9}}));
  const Model angleModel_ = Teach(kWorkpiece);
  const Model uprightModel_ = Teach(kWorkpiece);
};

TEST_F(FloatingPointModesTest, TheCallersRoundingAndFlushingChangeNoResult) {
  const WorkerCountScope oneWorker(1);
  const std::vector<Occurrence> expected = FindAll();
  ASSERT_EQ(expected.size(), 4u);
  EXPECT_EQ(FindAllUnder(kTowardZeroFlushing), expected);
  const WorkerCountScope fourWorkers(4);
  EXPECT_EQ(FindAllUnder(kTowardZeroFlushing), expected);
}

TEST_F(FloatingPointModesTest, UnmaskedExceptionsTrapNothing) {
  const std::vector<Occurrence> expected = FindAll();
  ChildProcess child([&] { return FindAllUnder(kAllExceptionsUnmasked) == expected; });
  EXPECT_TRUE(child.Succeeded());
}

}  // namespace
}  // namespace kov::test
