/*
 * Checks how a call is recorded, verified, executed and reported. Execute drives most of this: it
 * opens a record, lets a test add parameters, runs the record and tells whether the body was
 * reached. The tests inspect parameters from inside that body, or look afterwards at the thread's
 * error. Errors and call depth belong to a thread, and the outermost call resets the error, so the
 * order of calls within a test matters.
 */
#include <functional>
#include <string>
#include <thread>

#include "host_test.h"

namespace kov::test {
namespace {

using Calls = HostTest;
using Step = std::function<void(CallRecord*)>;

// Records a call, whose last parameter is the body of its twin. Returns whether the twin ran.
bool Execute(
    const Step& addParams, const Step& body = [](CallRecord*) {}) {
  // Stays false if a refused parameter keeps the twin from running, which is how the tests tell
  // acceptance from refusal.
  bool ran = false;
  const Step twinBody = [&](CallRecord* record) {
    ran = true;
    body(record);
  };
  // Captures nothing, so that it converts to a plain function pointer. It finds the body to run
  // through the record instead.
  const auto twin = [](CallRecord* record) -> int64_t {
    (*HostCallGetPointerTo<const Step>(record, kMaxCallParams))(record);
    return 0;
  };
  CallRecordArea area;
  CallRecord* record = HostAllocCallRecord({.name = L"Test", .twin = twin}, area);
  addParams(record);
  // The last slot carries the address of a local object, which must live until HostCallExecute
  // returns. Tests must leave slot kMaxCallParams free for it.
  HostCallAddMemory(record, kMaxCallParams, &twinBody, sizeof twinBody, Direction::kIn);
  HostCallExecute(record);
  HostFreeCallRecord(record);
  return ran;
}

void NoParams(CallRecord* /*record*/) {}

TEST_F(Calls, ParametersArriveVerbatim) {
  // 2^39 + 24: if the value were cut to 32 bits on its way, 24 would arrive.
  constexpr int64_t kWiderThan32Bits = 0x8000000018;
  const wchar_t name[] = L"name";
  // This id comes from no registration in the test. The call still goes ahead, as the parameter is
  // a pointer to an id rather than an id.
  KovId unchecked = 12345;
  EXPECT_TRUE(Execute(
      [&](CallRecord* record) {
        HostCallAddInt32(record, 1, kWiderThan32Bits);
        HostCallAddDouble(record, 2, -0.25);
        HostCallAddString(record, 3, name, 5, Direction::kOut);
        HostCallAddIdPointer(record, 4, &unchecked, 1, {ObjectType::kModel, Direction::kIn});
        HostCallAddDoubleArray(record, 5, nullptr, 0, Direction::kOut);
      },
      [&](CallRecord* record) {
        // Five parameters from the test and the one that Execute adds for the body.
        EXPECT_EQ(HostCallParamCount(record), 6);
        EXPECT_EQ(HostCallGetInt32(record, 1), kWiderThan32Bits);
        EXPECT_EQ(HostCallGetDouble(record, 2), -0.25);
        EXPECT_EQ(HostCallGetMemory(record, 3), name);
        EXPECT_EQ(HostCallGetPointer(record, 4), &unchecked);
        EXPECT_EQ(HostCallGetUserArray(record, 5), nullptr);
        EXPECT_EQ(HostCallGetInt64(record, kMaxCallParams + 1), 0);
      }));
}

TEST_F(Calls, IdsAreCheckedAgainstTheirTypesEvenWithCheckingOff) {
  using enum ObjectType;
  const ArgumentCheckingScope unchecked(K_OFF);
  int object = 0;
  const KovId model = HostRegisterObject(kModel, &object);
  const KovId result = HostRegisterObject(kResult, &object);
  const KovId list = HostGraListAlloc();
  const HostImage image(1, 1);
  // The same id can pass or fail depending on the descriptor. K_NULL passes where the image is
  // optional, and K_DEFAULT passes for a system or a graphics context but not for an image.
  const struct {
    KovId id;
    ParamDescriptor descriptor;
    bool accepted;
  } cases[] = {
      {model, {kModel}, true},
      {result, {kModel}, false},
      {model, {kResult}, false},
      {result, {kModelOrResult}, true},
      {image, {kModelOrResult}, false},
      {list, {kImageOrGraphicList}, true},
      {image, {kImageOrGraphicList}, true},
      {list, {kImage}, false},
      {K_NULL, {kImage, Direction::kSearchedImage}, false},
      {K_NULL, {kImage, Direction::kOptionalSearchedImage}, true},
      {model, {kImage, Direction::kOptionalSearchedImage}, false},
      {K_DEFAULT, {kImage}, false},
      {K_DEFAULT, {kSystem}, true},
      {K_HOST_SYSTEM, {kSystem}, true},
      {K_DEFAULT, {kGraphicsContext}, true},
      {K_HOST_SYSTEM, {kGraphicsContext}, false},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(&each - cases);
    EXPECT_EQ(Execute([&](CallRecord* record) { HostCallAddId(record, 1, each.id, each.descriptor); }), each.accepted);
    EXPECT_EQ(KovErrorCode(), each.accepted ? 0 : K_ERROR_INVALID_PARAMETER);
  }

  const KovId ids[] = {model, result};
  const auto passesAsModels = [](const KovId* array, int64_t count) {
    return Execute([&](CallRecord* record) { HostCallAddIdArray(record, 1, array, count, {kModel}); });
  };
  // A count of 1 covers the model alone, and a count of 2 reaches the result, which is no model. A
  // null array is accepted with a count of 0 and refused with a count of 1.
  EXPECT_TRUE(passesAsModels(ids, 1));
  EXPECT_FALSE(passesAsModels(ids, 2));
  EXPECT_TRUE(passesAsModels(nullptr, 0));
  EXPECT_FALSE(passesAsModels(nullptr, 1));
  Execute(NoParams, [](CallRecord* record) { EXPECT_FALSE(HostCallCheckArgs(record)); });
  HostFreeId(model);
  HostFreeId(result);
  HostGraListFree(list);
}

TEST_F(Calls, OnlyNestedCallsAreDirectUnlessRoutingIsForced) {
  const auto direct = [] { return HostInquire(CallItem::kRunsDirectly); };
  // The first function runs while parameters are being added, before the call is executed, and the
  // second runs inside the call. Only the second may see direct calls.
  Execute([&](CallRecord*) { EXPECT_FALSE(direct()) << "an open record is no call yet"; },
          [&](CallRecord* record) {
            EXPECT_TRUE(direct());
            EXPECT_TRUE(HostCallCheckArgs(record));
            const CallRoutingScope recorded(CallRouting::kAlwaysRecorded);
            EXPECT_FALSE(direct());
          });
  // The exception leaves from inside the call. The next check shows that the call depth is back to
  // where it was, or else later calls would count as nested.
  EXPECT_THROW(Execute(NoParams, [](CallRecord*) { throw std::bad_alloc(); }), std::bad_alloc);
  EXPECT_FALSE(direct());
  const CallRoutingScope forced(CallRouting::kAlwaysDirect);
  EXPECT_TRUE(direct());
}

TEST_F(Calls, TheFirstErrorStandsUntilClearedOrTheNextOutermostCall) {
  // The cleared error makes room for the next one, which then stands: neither the successful
  // nested calls nor the later file error replaces it.
  Execute(NoParams, [](CallRecord*) {
    HostReportError(ErrorCode::kMemory, L"cleared");
    HostClearError();
    HostReportError(ErrorCode::kOperation, L"Titl\u00e9.", L"First.");
    KovImageFree(KovImageAlloc(1, 1));
    HostReportError(ErrorCode::kFileAccess, L"second");
  });
  EXPECT_EQ(KovErrorCode(), K_ERROR_OPERATION);
  EXPECT_STREQ(KovErrorMessage(), "Titl\xC3\xA9. First.");

  {
    // The call inside this scope succeeds and resets the error to 0; the end of the scope brings
    // back the earlier one.
    const CallStateScope keep;
    Execute(NoParams);
    EXPECT_EQ(KovErrorCode(), 0);
  }
  EXPECT_EQ(HostLastError().message, L"First.");

  HostReportError(ErrorCode::kInvalidRegion, L"Outside any call.", nullptr);
  EXPECT_STREQ(KovErrorMessage(), "Outside any call.");
  // Any outermost call resets the error, even one that has nothing to do with it. Reading the
  // message does not, as the check before shows.
  KovWorkerCount();
  EXPECT_STREQ(KovErrorMessage(), "");
}

TEST_F(Calls, TheCallbackHearsOnceOfEachCallThatFails) {
  std::vector<std::string> heard;
  const auto callback = [](int64_t code, const char* message, void* userData) {
    // Neither calls the callback again nor replaces the error being reported, which is still the
    // operation error afterwards.
    KovImageFree(K_NULL);  // fails in turn
    static_cast<std::vector<std::string>*>(userData)->push_back(std::to_string(code) + " " + message);
  };
  KovSetErrorCallback(callback, &heard);
  Execute(NoParams, [](CallRecord*) {
    // A nested call fails, but its error is cleared before the outermost call ends, so the
    // callback hears nothing of it.
    KovImageAlloc(0, 0);
    HostClearError();
  });
  Execute(NoParams, [](CallRecord*) { HostReportError(ErrorCode::kOperation, L"Failed."); });
  EXPECT_EQ(KovErrorCode(), K_ERROR_OPERATION);
  KovSetErrorCallback(nullptr, nullptr);
  KovImageAlloc(0, 0);
  EXPECT_EQ(heard, std::vector<std::string>{"27002 Operation error. Failed."});
}

TEST_F(Calls, EachThreadHasItsOwnErrorAndDepth) {
  // Makes calls direct on this thread, so that the new thread's answer shows that the depth is not
  // shared.
  const DirectCallScope call;
  HostReportError(ErrorCode::kMemory, L"Ours.");
  std::jthread([] {
    EXPECT_EQ(KovErrorCode(), 0);
    EXPECT_FALSE(HostInquire(CallItem::kRunsDirectly));
    HostIndexedControl(ThreadItem::kObservesInnerCalls, K_OFF);

    // An application's own thread-local destructor may run after the host's.
    std::jthread([] {
      // Thread-local objects are destroyed in reverse order of construction. This one is built
      // before the thread's first host call, so its deleter calls the host after state that the
      // host sets up later is gone. A shared_ptr of nullptr still runs its deleter.
      thread_local const std::shared_ptr<void> late(nullptr, [](void*) { KovWorkerCount(); });
      KovImageFree(K_NULL);
    }).join();
  }).join();
  EXPECT_EQ(HostLastError().message, L"Ours.");
  EXPECT_EQ(HostIndexedInquire(ThreadItem::kObservesInnerCalls), K_ON);
}

}  // namespace
}  // namespace kov::test
