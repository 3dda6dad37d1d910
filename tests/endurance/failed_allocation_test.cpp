// Each host allocation of teaching, saving, restoring and finding is made to fail in turn.

#include "endurance/station.h"

namespace kov::test {
namespace {

// The preprocessing of an overscan model gives its own status instead: no resources, or no internal result.
bool LackOfMemoryWasReported() {
  return KovErrorCode() == K_ERROR_MEMORY || CallFailedWith(K_ERROR_OPERATION, "matching error (1)") ||
         CallFailedWith(K_ERROR_OPERATION, "matching error (128)");
}

class FailedAllocationTest : public ApiTest, public ::testing::WithParamInterface<Method> {
 protected:
  // Runs `work` with its first allocation failing, then its second, until there is none left to fail.
  static void ForEachAllocation(const std::function<void(const FailingAllocationScope&)>& work) {
    bool hasFailed = true;
    for (int64_t n = 1; hasFailed && !HasFailure(); ++n) {
      SCOPED_TRACE(::testing::Message() << "allocation " << n);
      const LeakCheck leaks;
      const FailingAllocationScope failure(n);
      work(failure);
      hasFailed = failure.HasFailed();
      EXPECT_TRUE(hasFailed || n > 1) << "nothing was allocated";
    }
  }

  const WorkerCountScope sameOrderEveryTime_{1};
  const Camera camera_;
};

TEST_P(FailedAllocationTest, IsReportedAndTheCallCanBeRepeated) {
  const std::vector<Occurrence> expected = UndisturbedAnswer(camera_, GetParam());
  ForEachAllocation([&](const FailingAllocationScope& failure) {
    Station station(camera_, GetParam(), [&](const Call& call) {
      const bool hadFailed = failure.HasFailed();
      call();
      if (CallSucceeded()) return;
      EXPECT_TRUE(!hadFailed && failure.HasFailed()) << "reported by another call: " << KovErrorMessage();
      EXPECT_TRUE(LackOfMemoryWasReported()) << KovErrorMessage();
      CallOnce(call);
    });
    station.Teach();
    EXPECT_EQ(station.Find(), expected);
    station.SaveAndRestore();
    EXPECT_EQ(station.Find(), expected) << "restored";
  });
}

// An application that overlooks the report must not be told of parts where there are none, nor that all is well.
TEST_P(FailedAllocationTest, ThatIsOverlookedGivesNoWrongAnswer) {
  ForEachAllocation([&](const FailingAllocationScope& failure) {
    Station station(camera_, GetParam(), [](const Call& call) { call(); });
    if (failure.HasFailed()) return;  // without its region a station rightly finds other parts
    station.Teach();
    const std::vector<Occurrence> found = station.Find();
    if (CallSucceeded()) {
      EXPECT_TRUE(station.IsRight(found));
    }
  });
}

INSTANTIATE_TEST_SUITE_P(, FailedAllocationTest, ::testing::ValuesIn(kMethods), ::testing::PrintToStringParamName());

}  // namespace
}  // namespace kov::test
