/*
 * Tests the frame that carries a public call to its operation, either directly or through a call
 * record and the operation's unpacking twin. A made-up operation, Probe, notes what its twin finds
 * in the record, so that tests can compare the record with Probe's own description or show that
 * none was made. Other tests check the table of twins, the conversion of exceptions into errors
 * and the recording of user arrays. The last runs one long session under each routing and expects
 * identical results.
 */
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "api/frame/invoke.h"
#include "support/api_fixture.h"

namespace kov::pat {
namespace {

using namespace kov::test;

using FrameTest = ApiTest;

TEST_F(FrameTest, DispatchTableListsEveryTwinAtItsOpcode) {
  const std::map<int64_t, std::pair<std::wstring, KpatTwin>> expected = {
      {1, {L"KpatAllocAutoModel", KpatAllocAutoModelUnpack}},
      {2, {L"KpatAllocModel", KpatAllocModelUnpack}},
      {3, {L"KpatAllocResult", KpatAllocResultUnpack}},
      {4, {L"KpatAllocRotatedModel", KpatAllocRotatedModelUnpack}},
      {5, {L"KpatCopy", KpatCopyUnpack}},
      {6, {L"KpatDraw", KpatDrawUnpack}},
      {7, {L"KpatFindModel", KpatFindModelUnpack}},
      {8, {L"KpatFindMultipleModel", KpatFindMultipleModelUnpack}},
      {9, {L"KpatFindOrientation", KpatFindOrientationUnpack}},
      {10, {L"KpatFree", KpatFreeUnpack}},
      {11, {L"KpatGetNumber", KpatGetNumberUnpack}},
      {12, {L"KpatGetResult", KpatGetResultUnpack}},
      {13, {L"KpatInquire", KpatInquireUnpack}},
      {14, {L"KpatPreprocModel", KpatPreprocModelUnpack}},
      {17, {L"KpatRestore", KpatRestoreUnpack}},
      {18, {L"KpatSave", KpatSaveUnpack}},
      {19, {L"KpatSetAcceptance", KpatSetAcceptanceUnpack}},
      {20, {L"KpatSetAccuracy", KpatSetAccuracyUnpack}},
      {21, {L"KpatSetAngle", KpatSetAngleUnpack}},
      {22, {L"KpatSetCenter", KpatSetCenterUnpack}},
      {23, {L"KpatSetCertainty", KpatSetCertaintyUnpack}},
      {24, {L"KpatSetDontCare", KpatSetDontCareUnpack}},
      {25, {L"KpatSetNumber", KpatSetNumberUnpack}},
      {26, {L"KpatSetPosition", KpatSetPositionUnpack}},
      {27, {L"KpatSetSearchParameter", KpatSetSearchParameterUnpack}},
      {28, {L"KpatSetSpeed", KpatSetSpeedUnpack}},
      {34, {L"KpatStream", KpatStreamUnpack}},
  };
  const KpatTwin* twins = nullptr;
  const wchar_t* const* names = nullptr;
  int64_t count = 0;
  KpatUnpackInquire(&twins, &names, &count);

  // Slots run from 0 to 34, of which 27 are in use.
  ASSERT_EQ(count, 35);
  for (int64_t slot = 0; slot < count; ++slot) {
    const auto entry = expected.find(slot);
    // An unused slot needs an empty name and not a null one, as the comparison reads it as a
    // string; its twin, however, must be null.
    EXPECT_EQ(names[slot], entry == expected.end() ? L"" : entry->second.first) << slot;
    EXPECT_EQ(twins[slot], entry == expected.end() ? nullptr : entry->second.second) << slot;
  }
}

// Declared ahead because Probe's description names the twin, while the twin's body needs Probe to
// be complete.
int64_t ProbeTwin(CallRecord* record);

// An operation that shows what the frame makes of its description.
struct Probe {
  static constexpr Operation kOperation{L"Probe", 0x40088C21, ProbeTwin};
  using Params = ParamList<ImageIn, Int32, Double>;
  static constexpr OptionalMember kOptional = OptionalMember::kReturns;
  using Returns = ReturnedNumber;

  // Shared by all tests and overwritten by each recorded call, so a test that expects no record
  // has to clear the parameters first.
  static inline CallDescription description;
  static inline std::vector<CallParam> params;
  static inline int64_t innerCallsObserved = 0;

  // The result differs from the code by one, so a returned argument cannot pass for it. A negative
  // value provokes the exception.
  static int64_t Run(KovId, int64_t code, double value) {
    innerCallsObserved = HostIndexedInquire(ThreadItem::kObservesInnerCalls);
    if (value < 0) throw std::logic_error("unexpected");
    return code + 1;
  }
};

int64_t ProbeTwin(CallRecord* record) {
  Probe::description = HostCallDescription(record);
  Probe::params.clear();
  // The record counts parameters from 1, the vector from 0: the image is parameter 1 and stands at
  // index 0.
  for (int index = 1; index <= HostCallParamCount(record); ++index) Probe::params.push_back(HostCallGet(record, index));
  return UnpackComposite<Probe>(record);
}

TEST_F(FrameTest, RecordsACallAsItsDescriptionSays) {
  const HostImage image(4, 4);
  EXPECT_EQ(Invoke<Probe>(image.Id(), K_AS_INT64 + 2, 0.5), K_AS_INT64 + 3);

  EXPECT_STREQ(Probe::description.name, L"Probe");
  EXPECT_EQ(Probe::description.countWord, 0x10004);
  EXPECT_EQ(Probe::description.opcode, 0x40088C21);
  EXPECT_EQ(Probe::description.flags, 0x12000041);
  // Three parameters are declared; the fourth is the one that carries the returned number.
  ASSERT_EQ(Probe::params.size(), 4);
  EXPECT_EQ(Probe::params[0].descriptor.direction, Direction{0x210});
  EXPECT_EQ(Probe::params[1].kind, ParamKind::kInt32);
  EXPECT_EQ(Probe::params[2].real, 0.5);
  EXPECT_EQ(Probe::params[3].descriptor.direction, Direction{0x500});
  // Inner calls go unobserved while the operation runs, and the frame must restore the setting
  // afterwards.
  EXPECT_EQ(Probe::innerCallsObserved, K_OFF);
  EXPECT_EQ(HostIndexedInquire(ThreadItem::kObservesInnerCalls), K_ON);
}

TEST_F(FrameTest, NestedCallNeedsNoRecord) {
  const HostImage image(4, 4);
  Probe::params.clear();
  // While this scope lives, the call counts as nested and goes directly to the operation. It still
  // returns 7 + 1, but the twin never runs and the parameters stay empty.
  const DirectCallScope outerCall;
  EXPECT_EQ(Invoke<Probe>(image.Id(), 7, 0.0), 8);
  EXPECT_TRUE(Probe::params.empty());
}

TEST_F(FrameTest, ExceptionBecomesAnError) {
  const HostImage image(4, 4);
  // The exception must not leave the frame: the caller gets 0, and the failure shows in the error
  // code.
  EXPECT_EQ(Invoke<Probe>(image.Id(), 7, -1.0), 0);
  EXPECT_EQ(KovErrorCode(), K_ERROR_OPERATION);
}

TEST_F(FrameTest, UserArrayIsRecordedByItsDataType) {
  struct Case {
    int64_t typeWord;
    UserArrayTypes types;
    ParamKind kind;
  };
  const CallRecordFrame frame({});
  // Identifiers and the extended type each appear twice with the same type word. Unless the
  // operation allows them, they are recorded as an array of doubles, just like a word without a
  // type flag.
  for (const Case& c : {Case{2, {}, ParamKind::kDoubleArray},
                        {K_AS_INT32 + 2, {}, ParamKind::kInt32Array},
                        {K_AS_INT64 + 2, {}, ParamKind::kInt64Array},
                        {K_AS_ID, {}, ParamKind::kDoubleArray},
                        {K_AS_ID, {.allowsIds = true}, ParamKind::kIdPointer},
                        {0x4000000000, {}, ParamKind::kDoubleArray},
                        {0x4000000000, {.allowsExtended = true}, ParamKind::kArrayType4}}) {
    AddUserArrayParameter(frame.Record(), 1, nullptr, 1, c.typeWord, c.types);
    EXPECT_EQ(HostCallGet(frame.Record(), 1).kind, c.kind) << std::hex << c.typeWord;
  }
}

struct Session {
  std::vector<Occurrence> occurrences;
  std::vector<Occurrence> pooled;
  Picture drawing;
  // Compares positions and every pixel exactly, so the roads must agree to the last bit and not
  // merely within a tolerance.
  bool operator==(const Session&) const = default;
};

// Goes through every export that has a direct road, with a different value for every argument.
Session RunSession(CallRouting routing) {
  // Stays in force until the function returns, so the results are also read out under the chosen
  // routing.
  const CallRoutingScope scope(routing);
  const Workpiece workpiece{48, 40};
  const HostImage scene = ToImage(SceneWith(workpiece, {{80.3, 60.7}, {200, 150.5}, {260, 50, 90}}));
  const HostImage mask(60, 50);
  HostBufClear(mask.Child({3, 5, 10, 12}), 9);

  const Model model = Teach(workpiece);
  KpatSetAcceptance(model, 60);
  KpatSetCertainty(model, 95);
  KpatSetAccuracy(model, K_ACCURACY_FINE);
  KpatSetSpeed(model, K_SPEED_EVERY_PIXEL);
  KpatSetNumber(model, 5);
  KpatSetCenter(model, 4, 7);
  KpatSetPosition(model, 10, 20, 280, 200);
  KpatSetDontCare(model, mask, 1, 2, 9);
  KpatSetSearchParameter(model, K_PARAM_MARGIN_X, 50);
  KpatSetAngle(model, K_ANGLE_STEP, 3);
  KpatPreprocModel(K_NULL, model, K_DEFAULT);
  const Model turned(KpatAllocRotatedModel(K_DEFAULT, model, 90, K_DEFAULT, K_MODEL_CLASSIC, nullptr));

  const Result result = NewResult(4);
  const Result other = NewResult(4);
  const KovId modelIds[] = {turned};
  const KovId resultIds[] = {other};
  KpatFindModel(scene, model, result);
  KpatFindMultipleModel(scene, modelIds, resultIds, 1, K_FIND_POOLED);
  // Copying and drawing write into the scene, so they have to follow both searches, which read it.
  KpatCopy(turned, scene, K_DEFAULT);
  KpatDraw(K_DEFAULT, result, scene, K_DRAW_OUTLINE | K_DRAW_CROSS, 1, K_DEFAULT);
  KpatDraw(K_DEFAULT, model, scene, K_DRAW_IMAGE | K_DRAW_DONT_CARE, K_DEFAULT, K_ORIGINAL);
  return {OccurrencesOf(result), OccurrencesOf(other), ToPicture(scene)};
}

TEST_F(FrameTest, DirectAndRecordedCallsAgree) {
  const Session usual = RunSession(CallRouting::kByDepth);
  // The reference point (4, 7) lies 19.5 left of and 12.5 above the centre (23.5, 19.5), so the
  // pose (80.3, 60.7) is reported at (60.8, 48.2). For the turned model the offset becomes 12.5
  // left and 19.5 down, which takes (260, 50) to (247.5, 69.5). Checking known positions first
  // rules out three sessions that agree only because they found nothing.
  EXPECT_TRUE(AreAt(usual.occurrences, {{60.8, 48.2}, {180.5, 138}}, 0.2));
  EXPECT_TRUE(AreAt(usual.pooled, {{247.5, 69.5}}, 0.2));
  EXPECT_TRUE(RunSession(CallRouting::kAlwaysDirect) == usual);
  EXPECT_TRUE(RunSession(CallRouting::kAlwaysRecorded) == usual);
}

}  // namespace
}  // namespace kov::pat
