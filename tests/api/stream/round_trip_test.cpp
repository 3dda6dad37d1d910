// A restored model finds what the saved one finds.

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <limits>
#include <thread>
#include <tuple>

#include "engine/objects/exported_calls.h"
#include "engine/objects/pat_object.h"
#include "support/angle_fixture.h"
#include "support/half_written_file.h"
#include "support/hand_made_model.h"
#include "support/temporary_folder.h"

namespace kov::pat {
namespace {

using namespace kov::test;
using test::Pose;

constexpr Workpiece kPattern{73, 64};
constexpr int64_t kMaskValue = 9;

using RoundTripTest = ApiTest;

// Where a model's stream holds the handle of its record: a number that only the writing process gives it, which
// follows the record's code and version.
size_t HandleWordOffset(const Bytes& bytes, KovId model) {
  // The stream has room for the low 16 bits only, so the handle is cut down the same way before
  // the search.
  const auto handle = static_cast<uint16_t>(PatObjectOf(model).Handle());
  // Code, version and handle are searched for as one run of bytes, since the handle alone could
  // turn up by chance among the pixels. Both codes are tried because the caller doesn't know which
  // form was written.
  for (const uint32_t code : {hand_made::kShortCode, hand_made::kLongCode}) {
    Bytes marker;
    hand_made::Append<uint32_t>(marker, code);
    hand_made::Append<uint16_t>(marker, 1, handle);
    const auto found = std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end());
    if (found != bytes.end()) return static_cast<size_t>(found - bytes.begin()) + hand_made::kHeader;
  }
  ADD_FAILURE() << "no record with the handle " << handle;
  return 0;
}

// Saves the model to memory and restores it under a new id. The size reported by the restore must
// equal the whole buffer, so it has consumed exactly what the save produced.
Model RestoredCopyOf(KovId model) {
  Bytes bytes = SaveToBytes(model);
  KovId copy = K_NULL;
  int64_t size = 0;
  KpatStreamW(bytes.data(), K_HOST_SYSTEM, K_STREAM_RESTORE, K_STREAM_MEMORY, K_DEFAULT, K_DEFAULT, &copy, &size);
  EXPECT_TRUE(CallSucceeded());
  EXPECT_EQ(size, bytes.size());
  return Model(copy);
}

// Preprocesses the model, and gives what its restored copy finds. The copy must save the same bytes, but for its own
// handle.
std::vector<Occurrence> FindWithBoth(KovId scene, KovId model) {
  // Preprocessing comes before the save, so the saved bytes and the copy both come from the
  // prepared model.
  KpatPreprocModel(K_NULL, model, K_DEFAULT);
  const Bytes saved = SaveToBytes(model);
  const Model copy = RestoredCopyOf(model);
  const auto copyHandle = static_cast<uint16_t>(PatObjectOf(copy).Handle());
  // Comparing inside EXPECT_TRUE keeps a failure from printing both streams in full.
  EXPECT_TRUE(SaveToBytes(copy) == hand_made::With<uint16_t>(saved, HandleWordOffset(saved, model), copyHandle));
  std::vector<Occurrence> found = Find(scene, copy);
  // Both searches must agree exactly; the tolerances in the tests apply just to the true
  // positions.
  EXPECT_EQ(found, Find(scene, model));
  return found;
}

// The mask has the model's own size and gets the value in the given area. The rest must hold
// something other than kMaskValue, or it would be ignored too.
void MaskOut(KovId model, const PixelRect& area) {
  const HostImage mask(InquireInteger(model, K_INQUIRE_WIDTH), InquireInteger(model, K_INQUIRE_HEIGHT));
  HostBufClear(mask.Child(area), kMaskValue);
  KpatSetDontCare(model, mask, 0, 0, kMaskValue);
}

TEST_F(RoundTripTest, PlainAndMasked) {
  const std::vector<Pose> poses = {{80.3, 60.7}, {200, 150.5}};
  const HostImage scene = ToImage(SceneWith(kPattern, poses));
  const Model model = Teach(kPattern);
  KpatSetNumber(model, K_EVERY);
  EXPECT_TRUE(AreAt(FindWithBoth(scene, model), poses, 0.2));
  // The area reaches the right edge, as 51 + 22 = 73. The second pass then saves the same model
  // with a mask.
  MaskOut(model, {51, 3, 22, 30});
  EXPECT_TRUE(AreAt(FindWithBoth(scene, model), poses, 0.2));
  // The same size as for the 100 by 80 model cut from a background in the format tests: it follows
  // from the dimensions, not from the picture.
  EXPECT_EQ(StreamSizeOf(Teach(Workpiece{100, 80})), 11752);
}

TEST_F(RoundTripTest, Rotated) {
  const Pose pose{150.4, 110.2, 35};
  // The unrotated model is a temporary that ends with this statement, so the rotated one must
  // manage without it through the save and both searches.
  const Model model(KpatAllocRotatedModel(K_DEFAULT, Teach(kPattern), pose.angle, K_DEFAULT, K_MODEL_CLASSIC, nullptr));
  EXPECT_TRUE(AreAt(FindWithBoth(ToImage(SceneWith(kPattern, {pose})), model), {pose}, 0.3));
}

TEST_F(RoundTripTest, SearchOverAngles) {
  // 331.5 is 28.5 degrees below 0, so the two poses lie on either side of the start angle and one
  // of them across the wrap at 360.
  const std::vector<Pose> poses = {{80.3, 70.7, 17}, {220, 150.5, 331.5}};
  const HostImage scene = ToImage(SceneWith(CarrierOf(kPattern), poses));
  for (const bool isOverscan : {false, true}) {
    for (const double step : {4, K_STEP_FROM_PATTERN}) {
      SCOPED_TRACE(::testing::Message() << "overscan " << isOverscan << ", step " << step);
      const Model model = isOverscan ? TeachOnCarrier(kPattern) : Teach(kPattern);
      SetPreciseAngleSearch(model, {0, 40, 30});
      KpatSetAngle(model, K_ANGLE_STEP, step);
      KpatSetNumber(model, 2);
      KpatSetAcceptance(model, 85);
      EXPECT_TRUE(AreAtPoses(FindWithBoth(scene, model), poses, {0.3, 0.3}));
    }
  }
}

TEST_F(RoundTripTest, WiderThan16Bits) {
  const HostImage scene = ToImage(RenderBackground(40024, 24));
  const Model model = Teach(scene, {11, 7, 40000, 12});
  // The centre of the taught area is at 11 + 39999 / 2 = 20010.5 and 7 + 11 / 2 = 12.5. The small
  // window from (20000, 8) contains it.
  KpatSetPosition(model, 20000, 8, 20, 10);
  EXPECT_TRUE(AreAt(FindWithBoth(scene, model), {{20010.5, 12.5}}, 0.3));
}

TEST_F(RoundTripTest, NineLevelsDeep) {
  const HostImage scene = ToImage(RenderBackground(1560, 1560));
  // Halving 1536 eight times gives 6, which makes nine levels. The stream's tables have eight
  // slots, so the topmost level has none of its own and the copy must still end up with it.
  const Model model = Teach(scene, {13, 9, 1536, 1536});
  MaskOut(model, {0, 0, 500, 600});
  EXPECT_TRUE(AreAt(FindWithBoth(scene, model), {{780.5, 776.5}}, 0.3));

  const Model copy = RestoredCopyOf(model);
  // Takes one value of each kind from the topmost level: mask count, sums, extent and parameters.
  const auto topLevel = [](KovId id) {
    const ModelPyramid& pyramid = *PatObjectOf(id).Model().pyramid;
    const LevelRecord& level = pyramid.levels[pyramid.levelCount - 1];
    const LevelParams& params = pyramid.levelParams[pyramid.levelCount - 1];
    return std::tuple(pyramid.levelCount, level.dontCareCount, level.k1, level.extentX, params.referenceX,
                      params.pruned);
  };
  EXPECT_EQ(std::get<0>(topLevel(model)), 9);
  EXPECT_EQ(topLevel(copy), topLevel(model));
}

// -32768 and 32767 still fit into 16 bits and leave the size unchanged. One step further, at
// -32769 and 32768, the stream changes its size, yet the value must come back the same.
TEST_F(RoundTripTest, PlacesAtTheLimitsOf16Bits) {
  const Model model = Teach(kPattern);
  const int64_t shortSize = StreamSizeOf(model);
  for (const int64_t x : {-32769, -32768, 32767, 32768}) {
    KpatSetPosition(model, x, 0, 10, 10);
    EXPECT_EQ(PatObjectOf(RestoredCopyOf(model)).Model().settings.regionOffsetX, x);
    EXPECT_EQ(StreamSizeOf(model) == shortSize, x == -32768 || x == 32767);
  }
}

TEST_F(RoundTripTest, SomeSearchParametersReturnToTheirDefaults) {
  const Model fresh = Teach(kPattern);
  const Model model = Teach(kPattern);
  const std::vector<std::pair<int64_t, double>> settings = {{K_PARAM_INTERMEDIATE_SCORE, 30},
                                                            {K_PARAM_PEAK_LIMIT, 5},
                                                            {K_PARAM_BORDER_MODE, K_OFF},
                                                            {K_PARAM_MODEL_ANGLE, 20}};
  for (const auto& [parameter, value] : settings) KpatSetSearchParameter(model, parameter, value);
  KpatSetSearchParameter(model, K_PARAM_THOROUGH, K_ON);  // which no inquiry answers
  const Model copy = RestoredCopyOf(model);
  for (const auto& [parameter, value] : settings) {
    // Shows that the setting took effect in the original; without this, a setter that did nothing
    // would let the next check pass.
    EXPECT_EQ(Ask(model, parameter), value);
    EXPECT_EQ(Ask(copy, parameter), Ask(fresh, parameter));
  }
  EXPECT_EQ(PatObjectOf(model).Model().thoroughMode, K_ON);
  EXPECT_EQ(PatObjectOf(copy).Model().thoroughMode, K_OFF);
}

TEST_F(RoundTripTest, WhateverCanBeSavedCanBeRestored) {
  // With checking off, the extreme values below get past the calls that set them and into the
  // model.
  const ArgumentCheckingScope unchecked(K_OFF);
  const HostImage flat(64, 64);
  for (const int64_t type : {K_MODEL_CLASSIC, K_MODEL_OVERSCAN}) {
    for (const PixelSize size : {PixelSize{2, 1}, {1, 9}, {3, 3}, {20, 20}}) {
      const Model model = Teach(flat, {8, 8, size.width, size.height}, type);
      SetAngleRange(model, {0, 5, 5});
      KpatSetAcceptance(model, std::numeric_limits<double>::infinity());
      KpatSetCertainty(model, -1e300);
      KpatSetCenter(model, FLT_MAX, -FLT_MAX);
      KpatSetSpeed(model, -7);
      KpatSetNumber(model, 1'000'000);
      KpatSetPosition(model, INT64_MIN, INT64_MAX, -1, 0);
      EXPECT_NE(RestoredCopyOf(model), K_NULL);
      KpatPreprocModel(K_NULL, model, K_DEFAULT);
      // A flat pattern may not allow preprocessing, so the copy is held to the original's answer
      // and not to a fixed one.
      EXPECT_EQ(Ask(RestoredCopyOf(model), K_INQUIRE_PREPROCESSED), Ask(model, K_INQUIRE_PREPROCESSED));
    }
  }
}

TEST_F(RoundTripTest, LoadingReplacesTheModelBehindItsId) {
  const Pose pose{150.4, 110.2, 12};
  const HostImage scene = ToImage(SceneWith(kPattern, {pose}));
  const Model source = Teach(kPattern);
  SetPreciseAngleSearch(source, {0, 20, 20});
  KpatSetAcceptance(source, 61);
  KpatPreprocModel(K_NULL, source, K_DEFAULT);
  Bytes bytes = SaveToBytes(source);

  // The target differs from the source in type, size and acceptance, so anything left over from it
  // would show in the checks below.
  const Model target = Teach(Workpiece{24, 24, 5}, K_MODEL_OVERSCAN);
  KpatSetAcceptance(target, 100);
  KovId id = target;
  KpatStreamW(bytes.data(), K_NULL, K_STREAM_REPLACE, K_STREAM_MEMORY, K_DEFAULT, K_DEFAULT, &id, nullptr);
  ASSERT_TRUE(CallSucceeded());
  // The id stays the same while the content behind it changes, so holders of the id need no
  // update.
  EXPECT_EQ(id, target);
  EXPECT_EQ(Ask(target, K_INQUIRE_MODEL_TYPE), K_MODEL_CLASSIC);
  EXPECT_TRUE(AreAtPoses(Find(scene, target), {pose}, {0.3, 0.3}));
  EXPECT_EQ(Find(scene, target), Find(scene, source));
}

// A restore beside a save in place of its file waits for the save to end, and so gets the new model whole. It waits no
// longer than kov.h says, and then fails as a file that cannot be opened.
TEST_F(RoundTripTest, ARestoreBesideASaveInPlaceGetsOneWholeModel) {
  const TemporaryFolder folder;
  const std::string file = folder.Path() / "part.mod";
  KpatSaveA(file.c_str(), Teach({64, 64, 1}));
  const Model newer = Teach({64, 64, 2});
  const Bytes newBytes = SaveToBytes(newer);
  for (const bool saveEnds : {true, false}) {
    SCOPED_TRACE(saveEnds ? "the save ends" : "the save holds the file longer than a load waits");
    // The file is half written before the thread starts, so the load can't slip in ahead of the
    // save. The object lives to the end of the loop body, past the join.
    HalfWrittenFile save(file, newBytes);
    KovId restored = K_NULL;
    bool refused = false;
    std::thread load([&] {
      restored = KpatRestoreA(K_HOST_SYSTEM, file.c_str(), nullptr);
      // The error is asked for on the thread that made the call, directly after it.
      refused = CallFailedWith(K_ERROR_FILE_ACCESS, "Cannot open file.");
    });
    if (saveEnds) {
      // Gives the load time to meet the unfinished file. Should it start later, the test still
      // passes but no longer shows the waiting.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      save.Finish();
    }
    // The thread writes both results, so they may be read only after the join.
    load.join();
    const Model loaded(restored);
    if (saveEnds) {
      ASSERT_NE(loaded, K_NULL);
      const auto handle = static_cast<uint16_t>(PatObjectOf(loaded).Handle());
      EXPECT_TRUE(SaveToBytes(loaded) ==
                  hand_made::With<uint16_t>(newBytes, HandleWordOffset(newBytes, newer), handle));
    } else {
      EXPECT_EQ(loaded, K_NULL);
      EXPECT_TRUE(refused);
    }
  }
}

}  // namespace
}  // namespace kov::pat
