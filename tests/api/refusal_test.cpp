/*
 * Calls the API with arguments that it must turn down and checks two things after each call: the
 * expected message, and that nothing observable has changed. The fixture makes one good find
 * first, so that State() has real settings, occurrences, pixels and object counts to compare.
 * ExpectAllRefused() takes that snapshot once per table and holds it against the state after each
 * row. Two of the tests repeat their tables inside OnEveryRoad(); the last one changes settings of
 * the host and has to put them back.
 */
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "api/roads.h"
#include "support/api_fixture.h"

namespace kov::test {
namespace {

constexpr int64_t kHuge = std::numeric_limits<int64_t>::max();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

constexpr char kNot8Bits[] = "Supports only 8 bits unsigned images.";
constexpr char kOutside[] = "One parameter does not reside within the buffer's limits.";
constexpr char kBadValue[] = "Invalid parameter specified.";
constexpr char kThirdRange[] = "Parameter 3 not in supported range.";
constexpr char kThirdList[] = "Parameter 3 not in supported list.";
constexpr char kBadType[] = "Unsupported data type";

// The call is stored rather than made, so that the snapshot can be taken before the first row
// runs. The lambdas capture by reference, so a table must be used up within the scope that builds
// it.
struct Case {
  const char* message;
  std::function<void()> call;
};

class RefusalTest : public ApiTest {
 protected:
  RefusalTest() {
    // Two copies stand in the scene and two are asked for, so occurrences 0 and 1 exist and index
    // 2 is the first that a drawing row can expect to be refused.
    KpatSetNumber(model_, 2);
    KpatPreprocModel(K_NULL, model_, K_DEFAULT);
    KpatFindModel(image_, model_, result_);
  }

  // Everything that a refused call must leave as it was.
  auto State() const {
    std::vector<double> settings;
    for (const int64_t question :
         {K_INQUIRE_PREPROCESSED, K_INQUIRE_SPEED, K_INQUIRE_ACCURACY, K_INQUIRE_NUMBER, K_INQUIRE_ACCEPTANCE,
          K_INQUIRE_CERTAINTY, K_INQUIRE_REFERENCE_X, K_ANGLE_SWITCH, K_ANGLE_START, K_ANGLE_RANGE_BELOW, K_ANGLE_STEP,
          K_ANGLE_ACCURACY, K_PARAM_LAST_LEVEL, K_PARAM_LEVEL_STEP, K_PARAM_MODEL_ANGLE}) {
      // A NaN that got through into one of these settings would show as well, since it compares
      // unequal even to itself.
      settings.push_back(Ask(model_, question));
    }
    // The object count catches a call that allocates something, is refused and leaves the object
    // behind; values_ catches one that writes output before it refuses.
    return std::tuple(settings, OccurrencesOf(result_), image_.Pixels(), values_, KovGraphicListCount(list_),
                      HostLiveObjectCount());
  }

  void ExpectAllRefused(const std::vector<Case>& cases) {
    const auto before = State();
    for (size_t row = 0; row < cases.size(); ++row) {
      cases[row].call();
      // A wrong message spoils only its own row, so the loop goes on. A changed state would make
      // the later rows differ from the same snapshot too, so the ASSERT below ends the table
      // there; it returns from this function only, and the test itself continues.
      EXPECT_TRUE(CallWasRefused(cases[row].message)) << "row " << row;
      ASSERT_TRUE(State() == before) << "row " << row;
    }
  }

  static void Alloc(KovId image, PixelRect area, int64_t type = K_MODEL_CLASSIC) {
    // Starts as something other than K_NULL, so the check after the call proves that a refusal
    // writes K_NULL here and doesn't just leave the variable alone.
    KovId stored = 1;
    EXPECT_EQ(KpatAllocModel(K_HOST_SYSTEM, image, area.x, area.y, area.width, area.height, type, &stored), K_NULL);
    EXPECT_EQ(stored, K_NULL);
  }
  static void Rotate(KovId source, double angle, int64_t interpolation, int64_t type = K_MODEL_CLASSIC) {
    EXPECT_EQ(KpatAllocRotatedModel(K_HOST_SYSTEM, source, angle, interpolation, type, nullptr), K_NULL);
  }
  void FindSeveral(KovId image, std::vector<KovId> models, int64_t mode) {
    const std::vector<KovId> results(models.size(), result_);
    KpatFindMultipleModel(image, models.data(), results.data(), std::ssize(models), mode);
  }
  void Get(KovId result, int64_t type) { KpatGetResult(result, type, values_.data()); }
  static void Draw(KovId object, KovId destination, int64_t what, int64_t index = K_DEFAULT,
                   int64_t place = K_DEFAULT) {
    KpatDraw(K_DEFAULT, object, destination, what, index, place);
  }

  const Workpiece workpiece_{32, 32};
  const HostImage image_ = ToImage(SceneWith(workpiece_, {{30, 30}, {70, 50}}, {100, 80}));
  // One band of 16 bits here, three bands of 8 bits in the next: both are expected to earn the
  // message about 8-bit images, so the number of bands counts as well as the depth.
  const HostImage deep_{KovImageAllocBands(100, 80, 1, 16)};
  const HostImage colour_{KovImageAllocBands(100, 80, 3, 8)};
  const GraphicList list_{KovGraphicListAlloc()};
  const Model model_ = Teach(workpiece_);
  const Model smaller_ = Teach(Workpiece{24, 24});
  const Result result_ = NewResult();
  const Result unused_ = NewResult();
  // Not a likely output, so a refused read that writes even a 0 shows up in State().
  std::array<double, 2> values_{-5, -5};
};

TEST_F(RefusalTest, CheckingRefusesWhatTheInterfaceDoesNotAllow) {
  ExpectAllRefused({
      {kNot8Bits,
       [&] {
         // Both the three-band image and type 3 are wrong here; the message names the image, so
         // its format is judged before the type. The next row gives the same type with a good
         // image.
         Alloc(colour_, {0, 0, 1, 1}, 3);
       }},
      {"Invalid model type specified.",
       [&] {
         Alloc(image_, {0, 0, 1, 1}, 3);
       }},
      {"Invalid model size specified.",
       [&] {
         // The area also starts left of the image, yet the message expected is about the size, so
         // size is judged before place.
         Alloc(image_, {-1, 0, 3, 1});
       }},
      {"Invalid model size specified.",
       [&] {
         // Each side fits in 32 bits, but the area is 2^48 pixels, which doesn't.
         Alloc(image_, {0, 0, int64_t{1} << 24, int64_t{1} << 24});
       }},
      {"Parameter 4 not in supported list.", [&] { Rotate(model_, 10, K_SIZE_ANY_ANGLE); }},
      {"Parameter 5 not in supported list.", [&] { Rotate(model_, 10, K_DEFAULT, K_MODEL_OVERSCAN); }},
      {kNot8Bits, [&] { Rotate(deep_, 10, K_DEFAULT); }},
      {kNot8Bits, [&] { KpatCopy(model_, deep_, K_DEFAULT); }},
      {kNot8Bits, [&] { KpatPreprocModel(deep_, model_, K_DEFAULT); }},
      {kNot8Bits, [&] { KpatSetDontCare(model_, deep_, 0, 0, 0); }},
      {kNot8Bits, [&] { KpatFindModel(deep_, model_, result_); }},
      {kNot8Bits, [&] { FindSeveral(colour_, {model_}, K_DEFAULT); }},
      {"Invalid mode specified.", [&] { FindSeveral(image_, {model_}, 2); }},
      {"Invalid mode specified.", [&] { FindSeveral(image_, {model_}, K_DEFAULT + 1); }},
      {"Accuracy value not in supported list.", [&] { KpatSetAccuracy(model_, 5); }},
      {"Speed factor value not in supported list.", [&] { KpatSetSpeed(model_, -1); }},
      {"Parameter 2 not in supported list.", [&] { KpatSetAngle(model_, K_INQUIRE_ANGLE_STEP_USED, 1); }},
      {kThirdList, [&] { KpatSetAngle(model_, K_ANGLE_SWITCH, 1); }},
      {kThirdList, [&] { KpatSetAngle(model_, K_ANGLE_TRACE, 0); }},
      {kThirdList, [&] { KpatSetAngle(model_, K_ANGLE_REFINE_WINDOW, -1); }},
      {kThirdRange, [&] { KpatSetAngle(model_, K_ANGLE_STEP, 181); }},
      {kThirdRange, [&] { KpatSetAngle(model_, K_ANGLE_ACCURACY_SCORE, 101); }},
      {kThirdRange, [&] { KpatSetAngle(model_, K_ANGLE_STEP_FRACTION, K_DEFAULT); }},
      {kBadType, [&] { Get(result_, 1); }},
      {kBadType, [&] { Get(result_, 0x8010); }},
      {"No search with angle done using this result.", [&] { Get(result_, K_RESULT_ANGLE); }},
      {"Pattern result pointer must be K_NULL with interactive dialogs.", [&] { Get(result_, K_RESULT_IN_WINDOW); }},
      {"Invalid operation", [&] { Draw(model_, image_, 0); }},
      {"Invalid operation", [&] { Draw(model_, image_, K_DRAW_CROSS | 0x80); }},
      {"Invalid operation with a PatResultId", [&] { Draw(result_, image_, K_DRAW_IMAGE); }},
      {"No search has been done with this PatResultId", [&] { Draw(unused_, list_, K_DRAW_CROSS); }},
  });
}

TEST_F(RefusalTest, EveryRoadRefusesWhatCannotBeDone) {
  // Not even the questions whose 0 reads as K_EVERY.
  const auto expectNoAnswer = [&](int64_t question) {
    // Starts at -1 so that the 0 expected afterwards must have been written by the call. It is a
    // local because writing that 0 into values_ would count as a change of state.
    double answer = -1;
    EXPECT_EQ(KpatInquire(result_, question, &answer), 0);
    EXPECT_EQ(answer, 0);
  };
  OnEveryRoad([&](Road) {
    ExpectAllRefused({
        {kOutside,
         [&] {
           // 69 + 32 = 101, one column past the 100 of the image.
           Alloc(image_, {69, 0, 32, 32});
         }},
        {kOutside,
         [&] {
           Alloc(image_, {0, -1, 32, 32});
         }},
        {kOutside,
         [&] {
           // Adding the width to this x would overflow, so a bounds check that simply sums the two
           // can't be relied on; the row expects the ordinary refusal.
           Alloc(image_, {kHuge, 0, 32, 32});
         }},
        {kOutside,
         [&] {
           // From 50 with a side of -4 the far edges come out at 46, inside the image, so
           // comparing edges alone would let this area through; the sign of the sides has to be
           // checked too.
           Alloc(image_, {50, 50, -4, -4});
         }},
        {kOutside, [&] { KpatSetDontCare(model_, image_, 0, 49, 0); }},
        {kThirdRange, [&] { Rotate(model_, kInfinity, K_DEFAULT); }},
        {"Invalid number of entries.", [&] { KpatAllocResult(K_HOST_SYSTEM, 0, nullptr); }},
        {"Invalid number of entries.", [&] { KpatAllocResultNoCaching(K_HOST_SYSTEM, -5, nullptr); }},
        {"Number of occurrences must be > 0.", [&] { KpatSetNumber(model_, -1); }},
        {kThirdRange, [&] { KpatSetAngle(model_, K_ANGLE_START, NAN); }},
        {kThirdRange, [&] { KpatSetAngle(model_, K_ANGLE_RANGE_BELOW, 1e9); }},
        {kThirdRange, [&] { KpatSetAngle(model_, K_ANGLE_STEP, 0); }},
        {kThirdRange, [&] { KpatSetAngle(model_, K_ANGLE_ACCURACY, -1); }},
        {kThirdList, [&] { KpatSetAngle(model_, K_ANGLE_INTERPOLATION, 4); }},
        {kThirdList, [&] { KpatSetAngle(model_, K_ANGLE_SWITCH, NAN); }},
        {kBadValue, [&] { KpatSetAcceptance(model_, NAN); }},
        {kBadValue, [&] { KpatSetCertainty(model_, NAN); }},
        {kBadValue, [&] { KpatSetCenter(model_, 1, kInfinity); }},
        {kBadValue, [&] { KpatSetSearchParameter(model_, K_PARAM_LAST_LEVEL, -1); }},
        {kBadValue, [&] { KpatSetSearchParameter(model_, K_PARAM_LEVEL_STEP, 3); }},
        {kBadValue, [&] { KpatSetSearchParameter(model_, K_PARAM_PRUNING, 1); }},
        {kBadValue, [&] { KpatSetSearchParameter(model_, K_PARAM_BORDER_MODE, K_ON); }},
        {kBadValue, [&] { KpatSetSearchParameter(model_, K_PARAM_MODEL_ANGLE, 400); }},
        {kBadValue, [&] { KpatSetSearchParameter(model_, K_PARAM_NUMBER_MODE, 1); }},
        {kBadValue, [&] { KpatSetSearchParameter(model_, K_PARAM_TARGET_CACHE, K_ON); }},
        {kBadValue, [&] { KpatSetSearchParameter(result_, K_PARAM_FIRST_LEVEL, 1); }},
        {kBadValue, [&] { EXPECT_EQ(KpatInquire(model_, K_PARAM_THOROUGH, nullptr), 0); }},
        {kBadValue, [&] { expectNoAnswer(K_INQUIRE_WIDTH); }},
        {kBadValue, [&] { expectNoAnswer(K_INQUIRE_WINDOW_WIDTH); }},
        {kBadValue, [&] { expectNoAnswer(K_INQUIRE_WINDOW_HEIGHT); }},
        {kBadValue, [&] { expectNoAnswer(K_INQUIRE_NUMBER); }},
        {kBadValue, [&] { KpatCopy(model_, image_, K_COPY_LEVEL + 9); }},
        {kBadValue,
         [&] {
           FindSeveral(image_, {model_, smaller_}, K_FIND_POOLED);
         }},
        {kBadType, [&] { Get(result_, K_RESULT_X | K_AS_INT32); }},
        {kBadType, [&] { Get(result_, 77); }},
        {"No search with index done using this result.", [&] { Get(result_, K_RESULT_MODEL_INDEX); }},
        {"Result pointer cannot be K_NULL.", [&] { KpatGetResult(result_, K_RESULT_X, nullptr); }},
        {"Result pointer cannot be K_NULL.", [&] { KpatGetResultOutputUnits(result_, K_RESULT_X, K_WORLD, nullptr); }},
        {"K_ORIGINAL require a valid ModelId", [&] { Draw(result_, image_, K_DRAW_CROSS, K_DEFAULT, K_ORIGINAL); }},
        {"Invalid Index value specified", [&] { Draw(result_, list_, K_DRAW_CROSS, 2); }},
        {"Invalid Index value specified", [&] { Draw(result_, image_, K_DRAW_CROSS, -1); }},
        {"with a graphic list destination.", [&] { Draw(model_, list_, K_DRAW_DONT_CARE | K_DRAW_CROSS); }},
    });
  });
}

TEST_F(RefusalTest, EveryRoadRefusesIdsThatAreDeadOrOfAnotherKind) {
  // The temporary Model ends with this statement, so what remains is the id of an object that is
  // gone. That happens before any snapshot, so the object count isn't disturbed.
  const KovId freed = Teach(workpiece_).Id();
  // A live object of a kind that none of the calls in the table accepts, which tells a check of
  // the kind from a check that the id exists.
  const KovId calibration = KovCalibrationAlloc(std::array<double, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1}.data());
  const OwnedId<KovCalibrationFree> owner(calibration);
  OnEveryRoad([&](Road) {
    for (const KovId bad : {freed, calibration, KovId{-1}, kHuge}) {
      ExpectAllRefused({
          {"",
           [&] {
             Alloc(bad, {0, 0, 8, 8});
           }},
          {"", [&] { KpatAllocResult(bad, 1, nullptr); }},
          {"", [&] { Rotate(bad, 10, K_DEFAULT); }},
          {"", [&] { KpatPreprocModel(bad, model_, K_DEFAULT); }},
          {"", [&] { KpatCopy(model_, bad, K_DEFAULT); }},
          {"", [&] { KpatFree(bad); }},
          {"", [&] { KpatSetDontCare(model_, bad, 0, 0, 0); }},
          {"", [&] { KpatSetSearchParameter(bad, K_PARAM_RESET, 0); }},
          {"", [&] { KpatInquire(bad, K_INQUIRE_SYSTEM, values_.data()); }},
          {"", [&] { KpatFindModel(bad, model_, result_); }},
          {"", [&] { KpatFindOrientation(image_, K_NULL, bad, 0); }},
          {"",
           [&] {
             FindSeveral(image_, {model_, bad}, K_DEFAULT);
           }},
          {"", [&] { KpatGetResultOutputUnits(bad, K_RESULT_X, K_WORLD, values_.data()); }},
          {"", [&] { KpatDraw(bad, model_, image_, K_DRAW_CROSS, K_DEFAULT, K_DEFAULT); }},
          {"", [&] { Draw(model_, bad, K_DRAW_CROSS); }},
      });
    }
    // From here on the ids are alive and of the right library, but stand in the wrong place: a
    // result where a model is due, or the reverse. This array therefore also serves as a list of
    // results.
    const KovId models[] = {model_};
    ExpectAllRefused({
        {"", [&] { KpatFindModel(image_, result_, model_); }},
        {"", [&] { KpatSetSpeed(result_, 1); }},
        {"", [&] { KpatGetNumber(model_, nullptr); }},
        {"", [&] { Get(model_, K_RESULT_X); }},
        {"", [&] { Rotate(result_, 10, K_DEFAULT); }},
        {"", [&] { KpatFindMultipleModel(image_, models, models, 1, K_DEFAULT); }},
        {"", [&] { KpatFindMultipleModel(image_, models, nullptr, 1, K_FIND_POOLED); }},
    });
  });
}

TEST_F(RefusalTest, ARestrictedApplicationAllocatesOnlyOnTheHostSystem) {
  HostAppControl(AppItem::kAllocationPolicy, kOnlyHostSystemsAllocate);
  // With the policy in force and the system still of the host type, allocation works; without this
  // check the failures below might come from the policy alone.
  EXPECT_NE(NewResult(), K_NULL);
  HostSysControl(SystemItem::kType, kHostSystemType + 1);
  for (const std::function<void()>& call : std::vector<std::function<void()>>{
           [&] {
             Alloc(image_, {0, 0, 8, 8});
           },
           [&] { Rotate(model_, 10, K_DEFAULT); }, [&] { NewResult(); },
           [&] { KpatAllocAutoModel(K_DEFAULT, image_, 8, 8, 0, 0, K_MODEL_CLASSIC, K_DEFAULT, nullptr); }}) {
    call();
    EXPECT_TRUE(CallFailedWith(K_ERROR_ALLOCATION, "System type not supported."));
  }
  // Both host settings are put back by hand. The checks above are EXPECTs, which don't leave the
  // function, so these lines are reached even after a failed one.
  HostSysControl(SystemItem::kType, kHostSystemType);
  HostAppControl(AppItem::kAllocationPolicy, 0);
}

}  // namespace
}  // namespace kov::test
