// The reader and the writer against streams that were put together by hand.

#include <array>
#include <cstring>
#include <tuple>

#include "api/stream/overscan_section.h"
#include "engine/objects/pat_object.h"
#include "support/hand_made_model.h"

namespace kov::pat {
namespace {

using namespace kov::test;
using namespace hand_made;

using StreamFormatTest = ApiTest;
using Answers = std::vector<std::pair<int64_t, double>>;

// The comparison is exact, so the expected values here are ones a double holds without rounding. A
// wrong answer doesn't end the loop, and one run names each question that fails.
void ExpectAnswers(KovId model, const Answers& answers) {
  for (const auto& [question, answer] : answers) EXPECT_EQ(Ask(model, question), answer) << "question " << question;
}

// The pyramid pointer is followed without a check, so the model must already have one. Tests call
// this after they have asserted that the restore succeeded.
const ModelPyramid& PyramidOf(KovId model) { return *PatObjectOf(model).Model().pyramid; }

// Compares each level with the formulas Grey and IsDontCare instead of stored pictures. With
// dontCareIsBlack, ignored pixels must read 0; otherwise they must still hold their own grey. A
// failed ASSERT leaves this helper but not the calling test, which goes on.
void ExpectHandMadePixels(KovId model, bool dontCareIsBlack) {
  const ModelPyramid& pyramid = PyramidOf(model);
  ASSERT_EQ(pyramid.levelCount, kLevels.size());
  for (int index = 0; index < pyramid.levelCount; ++index) {
    const LevelRecord& level = pyramid.levels[index];
    ASSERT_EQ((PixelSize{level.width, level.height}), kLevels[index]);
    // The finest level alone carries a care mask, so CareMask() may be asked for at index 0 only.
    ASSERT_EQ(level.HasCareMask(), index == 0);
    double sum = 0;
    for (int64_t y = 0; y < level.height; ++y) {
      for (int64_t x = 0; x < level.width; ++x) {
        const bool ignored = IsDontCare(index, x, y);
        ASSERT_EQ(level.Pixels().At(x, y), ignored && dontCareIsBlack ? 0 : Grey(index, x, y));
        // Above level 0 the left side is false before the mask is touched, so this also demands
        // that IsDontCare marks nothing there.
        ASSERT_EQ(index == 0 && level.CareMask().At(x, y) == kDontCare, ignored);
        sum += ignored ? 0 : Grey(index, x, y);
      }
    }
    // The sum is built from the formula, not from the pixels read, and leaves ignored pixels out.
    // It is therefore the same whether those pixels were kept or turned black.
    EXPECT_EQ(level.sum1, sum);
  }
}

// Puts the garbage and then the six pattern bytes between the record's header and the rest of it.
// The header stays in front, so the reader meets the code and version first and must then scan for
// the pattern. The record is taken by value, and the caller's bytes stay as they were.
Bytes WithResyncPattern(Bytes record, const Bytes& garbage) {
  const Bytes inserted = Joined(garbage, {1, 1, 1, 1, 1, 0});
  record.insert(record.begin() + kHeader, inserted.begin(), inserted.end());
  return record;
}

// Reads a value at any byte offset. The fields are packed without regard to alignment, hence the
// memcpy instead of a cast pointer.
template <typename Stored>
Stored At(const Bytes& bytes, size_t offset) {
  Stored stored{};
  if (offset + sizeof stored > bytes.size()) {
    // ADD_FAILURE marks the test as failed but doesn't stop it, so a zero value is returned and no
    // byte past the end is read.
    ADD_FAILURE() << "no bytes at " << offset;
    return stored;
  }
  std::memcpy(&stored, &bytes[offset], sizeof stored);
  return stored;
}

// The model is taught from a picture, so that only the tables say where its bytes go.
TEST_F(StreamFormatTest, WritesATaughtModelAsTheTablesSay) {
  // The record begins after 372 bytes of prefix; all later offsets count from here or from the
  // body behind the record's settings.
  constexpr size_t kRecord = 372;
  constexpr size_t kBody = kRecord + kShortBody;
  // Each level halves the one before and drops the remainder: 25 by 20 gives 12 by 10, and 6 by 5
  // gives 3 by 2.
  constexpr std::array<PixelSize, 6> kSizes = {{{100, 80}, {50, 40}, {25, 20}, {12, 10}, {6, 5}, {3, 2}}};
  const Picture picture = RenderBackground(130, 95);
  const Model model = Teach(ToImage(picture), {20, 10, 100, 80});
  const Bytes bytes = SaveToBytes(model);
  ASSERT_EQ(bytes.size(), 11752);
  EXPECT_EQ(At<uint32_t>(bytes, 0), 0x0100CAFE);
  EXPECT_EQ(At<uint32_t>(bytes, kRecord), kShortCode);
  EXPECT_EQ(At<uint16_t>(bytes, kRecord + 4), 1);
  // The rectangle the model was taught from is kept as four 16-bit numbers, which is possible
  // because each of them fits.
  EXPECT_EQ(std::tuple(At<int16_t>(bytes, kRecord + kHeader + 4), At<int16_t>(bytes, kRecord + kHeader + 6),
                       At<int16_t>(bytes, kRecord + kHeader + 8), At<int16_t>(bytes, kRecord + kHeader + 10)),
            std::tuple(20, 10, 100, 80));
  EXPECT_EQ(std::tuple(At<uint16_t>(bytes, kBody), At<uint16_t>(bytes, kBody + 2)), std::tuple(6, 2));

  // The tables have eight slots however many levels there are. Descriptors take 10 bytes each from
  // offset 4, so the parameters start at 4 + 8 * 10 = 84; these take 40 bytes each, so the pixels
  // start at 84 + 8 * 40 = 404.
  for (size_t slot = 0; slot < 8; ++slot) {
    SCOPED_TRACE(slot);
    const size_t descriptor = kBody + 4 + slot * 10;
    const size_t params = kBody + 84 + slot * 40;
    if (slot < kSizes.size()) {
      // The last word is 3 for a level that has a coarser one above it and 0 for the topmost, here
      // slot 5.
      EXPECT_EQ(std::tuple(At<int16_t>(bytes, descriptor), At<int16_t>(bytes, descriptor + 2),
                           At<uint16_t>(bytes, descriptor + 4), At<uint16_t>(bytes, descriptor + 6)),
                std::tuple(kSizes[slot].width, kSizes[slot].height, 8, slot + 1 < kSizes.size() ? 3 : 0));
      // The centre is rounded down to a whole pixel: a width of 100 gives 99 / 2 = 49, and a
      // height of 80 gives 39.
      EXPECT_EQ(std::tuple(At<int16_t>(bytes, params + 8), At<int16_t>(bytes, params + 10)),
                std::tuple((kSizes[slot].width - 1) / 2, (kSizes[slot].height - 1) / 2));
    } else {
      // Slots past the last level have a fixed content as well: a descriptor of zeros, and
      // parameters of -32768 with zeros at offsets 12 and 36. Together these checks cover all 40
      // bytes of the entry.
      EXPECT_EQ(Bytes(&bytes[descriptor], &bytes[descriptor + 10]), Bytes(10));
      for (size_t word = 0; word < 6; ++word) EXPECT_EQ(At<int16_t>(bytes, params + 2 * word), -32768);
      EXPECT_EQ(At<uint32_t>(bytes, params + 12), 0);
      EXPECT_EQ(std::tuple(At<float>(bytes, params + 16), At<float>(bytes, params + 20), At<float>(bytes, params + 24),
                           At<int64_t>(bytes, params + 28), At<uint32_t>(bytes, params + 36)),
                std::tuple(-32768, -32768, -32768, -32768, 0));
    }
  }
  // The rows of the finest level follow each other without padding, so a row is 100 bytes long.
  // The picture is read at (20 + x, 10 + y) because the model was cut out there.
  for (int64_t y = 0; y < 80; ++y) {
    for (int64_t x = 0; x < 100; ++x) ASSERT_EQ(bytes[kBody + 404 + y * 100 + x], picture.At(20 + x, 10 + y));
  }
  // The stream ends with one 16-bit marker for each level. For six levels they fill the last 12
  // bytes, and the first lies at size - 12.
  for (size_t marker = 0; marker < kSizes.size(); ++marker) {
    EXPECT_EQ(At<uint16_t>(bytes, bytes.size() - 2 * (kSizes.size() - marker)), 5);
  }

  // A width of 40000 is beyond 32767, the largest signed 16-bit number, so the writer must choose
  // the long form with its 64-bit fields.
  const Picture wide = RenderBackground(40024, 24);
  const Bytes longForm = SaveToBytes(Teach(ToImage(wide), {11, 7, 40000, 12}));
  EXPECT_EQ(At<uint32_t>(longForm, kRecord), kLongCode);
  EXPECT_EQ(std::tuple(At<int64_t>(longForm, kRecord + kHeader + 264), At<int64_t>(longForm, kRecord + kHeader + 280),
                       At<int64_t>(longForm, kRecord + kLongBody + 4), At<int64_t>(longForm, kRecord + kLongBody + 12)),
            std::tuple(11, 40000, 40000, 12));
  // In the long form a descriptor takes 22 bytes: two 64-bit sizes and three 16-bit words. The
  // parameter table therefore starts 4 + 8 * 22 = 180 bytes into the body.
  const size_t firstParams = kRecord + kLongBody + 4 + 8 * 22;
  EXPECT_EQ(std::tuple(At<int64_t>(longForm, firstParams + 32), At<int64_t>(longForm, firstParams + 40)),
            std::tuple(19999, 5));
  // The second level is 20000 wide, so its centre is 19999 / 2 = 9999. Finding it here proves the
  // entry size, since an entry of another length would shift this field.
  EXPECT_EQ(At<int16_t>(longForm, firstParams + 50 + 8), 9999) << "the second entry begins 50 bytes on";
  EXPECT_EQ(longForm[kRecord + kLongBody + 4 + 8 * 22 + 8 * 50], wide.At(11, 7)) << "the pixels follow";
}

// Both codes go through the same list, and just two answers depend on the form. The long one holds
// 65686 = 65536 + 150 as window height, so a reader that kept 16 bits would give the short form's
// 150.
TEST_F(StreamFormatTest, ReadsEveryFieldOfBothForms) {
  for (const uint32_t code : {kShortCode, kLongCode}) {
    const bool isLong = code == kLongCode;
    const Model model = RestoreFromBytes(Joined(AnglePrefix(), Record(code)));
    ASSERT_TRUE(CallSucceeded());
    ExpectHandMadePixels(model, false);
    ExpectAnswers(model, {{K_PARAM_SOURCE_X, isLong ? 70000 : 30},
                          {K_PARAM_SOURCE_Y, -40},
                          {K_INQUIRE_WIDTH, 17},
                          {K_INQUIRE_HEIGHT, 10},
                          {K_INQUIRE_PREPROCESSED, 1},
                          {K_INQUIRE_REFERENCE_X, 4.5},
                          {K_INQUIRE_REFERENCE_Y, 2.25},
                          {K_INQUIRE_NUMBER, 4},
                          {K_INQUIRE_SPEED, 3},
                          {K_INQUIRE_ACCURACY, 1},
                          {K_INQUIRE_WINDOW_X, -5},
                          {K_INQUIRE_WINDOW_Y, 6},
                          {K_INQUIRE_WINDOW_WIDTH, 200},
                          {K_INQUIRE_WINDOW_HEIGHT, isLong ? 65686 : 150},
                          {K_INQUIRE_ACCEPTANCE, 55.5},
                          {K_INQUIRE_CERTAINTY, 91.25},
                          {K_PARAM_FIRST_LEVEL, 1},
                          {K_PARAM_LAST_LEVEL, 0},
                          {K_PARAM_LEVEL_STEP, 2},
                          {K_PARAM_PRUNING, K_ON},
                          {K_PARAM_MARGIN_X, 60},
                          {K_PARAM_MARGIN_Y, 65},
                          {K_PARAM_SCORE_SIGN, 8},
                          {K_PARAM_EXTRA_PEAKS, -7},
                          {K_PARAM_ANALYSIS_THRESHOLD, 40},
                          {K_PARAM_NUMBER_MODE, K_EVERY}});
    // These answers come from the prefix that stands before the record, not from the record
    // itself.
    ExpectAnswers(model, {{K_ANGLE_SWITCH, K_ON},
                          {K_ANGLE_START, 30},
                          {K_ANGLE_RANGE_BELOW, 10},
                          {K_ANGLE_RANGE_ABOVE, 20},
                          {K_ANGLE_STEP, 7.5},
                          {K_ANGLE_ACCURACY, 0.5},
                          {K_ANGLE_REFINE_WINDOW, 12},
                          {K_ANGLE_TRACE, K_OFF},
                          {K_ANGLE_INTERPOLATION, K_INTERPOLATE_BILINEAR},
                          {K_ANGLE_ACCURACY_SCORE, 95},
                          {K_ANGLE_STEP_FRACTION, 0.25}});
    // Level 1 is looked at instead of level 0, so a reader that filled in the first entry alone
    // would fail here.
    const LevelParams& params = PyramidOf(model).levelParams[1];
    EXPECT_EQ(std::tuple(params.stepX, params.stepY, params.referenceX, params.referenceY, params.pruned,
                         params.finerLastLevel, params.peakAllowance),
              std::tuple(1, 2, 3, 2, 1, 2, -9));
    EXPECT_EQ(PatObjectOf(model).records[0].state, K_ON);
  }
}

TEST_F(StreamFormatTest, ReadsTheOverscanSection) {
  const Model model = RestoreFromBytes(Joined(OverscanPrefix(), Record()));
  ASSERT_TRUE(CallSucceeded());
  ExpectAnswers(model, {{K_INQUIRE_MODEL_TYPE, K_MODEL_OVERSCAN},
                        {K_INQUIRE_WIDTH_WITH_MARGIN, 25},
                        {K_INQUIRE_HEIGHT_WITH_MARGIN, 20},
                        {K_ANGLE_SWITCH, K_ON},
                        {K_ANGLE_START, 30},
                        {K_ANGLE_RANGE_BELOW, 4},
                        {K_ANGLE_RANGE_ABOVE, 8},
                        {K_ANGLE_STEP, 6.5},
                        {K_ANGLE_ACCURACY, 0.75},
                        {K_ANGLE_INTERPOLATION, K_INTERPOLATE_BICUBIC},
                        {K_ANGLE_STEP_FRACTION, 0.25}});
  // These fields have no inquiry in the list above, so they are read from the object itself.
  const OverscanModel& overscan = *PatObjectOf(model).overscan;
  const OverscanRecord& record = overscan.Record();
  EXPECT_EQ(overscan.CoarseModels().size(), 2);
  EXPECT_EQ(overscan.FineModels().size(), 5);
  const OverscanAngleSettings& angles = overscan.SettingsInForce();
  // The range runs from 30 - 4 = 26 to 30 + 8 = 38 degrees. Its middle, 32, is the fine centre,
  // which differs from the start angle because the two sides are unequal.
  EXPECT_EQ(
      std::tuple(angles.coarse.At(1), angles.fine.At(1), angles.fineCentre, angles.aspectRatio, angles.narrowRange),
      std::tuple(35, 28.5, 32, 1.125, true));
  EXPECT_EQ(record.drift.x, (Cubic{0.01, 0.02, 0.03, 0.04})) << "the drift is not measured again";
  EXPECT_EQ(record.region, (PixelRect{-5, 6, 200, 150}));
  EXPECT_EQ(std::tuple(record.referenceOffset.x, record.firstLevel, record.numberMode), std::tuple(-3.5, 1, K_EVERY));
  EXPECT_EQ(record.coarseSettings,
            (SubModelSettings{2, 3, 4, 1, 2, 1, K_OFF, K_BORDER_OVERHANG, 55.5, 91.25, 42, 61, 66}));
  // With its margin the model is 25 by 20, so this is the very last pixel. A wrong row length or a
  // buffer cut short would show here.
  EXPECT_EQ(ToPicture(overscan.ModelBuffer()).At(24, 19), Grey(0, 24, 19));
}

// Reading and saving must lose nothing, with either prefix and in either form. A long record stays
// long.
TEST_F(StreamFormatTest, WritesTheBytesThatItRead) {
  for (const Bytes& prefix : {AnglePrefix(), OverscanPrefix()}) {
    for (const uint32_t code : {kShortCode, kLongCode}) {
      const Model model = RestoreFromBytes(Joined(prefix, Record(code)));
      ASSERT_TRUE(CallSucceeded());
      // The handle is the one word that can't survive, since the restored object gets its own. It
      // is put into the expected bytes before they are compared.
      const Bytes record = With<uint16_t>(Record(code), kHeader, PatObjectOf(model).Handle());
      EXPECT_EQ(SaveToBytes(model), Joined(prefix, record)) << prefix.size() << " " << std::hex << code;
    }
  }
}

TEST_F(StreamFormatTest, OlderGenerationsAreBroughtUpToDate) {
  struct Generation {
    uint32_t code;
    double certainty;
    double firstLevel;
    ReductionKind reduction;
    std::array<int, 3> prunedAndFinerLast;  // pruned at level 0, then finerLastLevel at levels 0 and 1
  };
  // The first element names the type and the others take it from there. The last two codes belong
  // to no known generation, yet they must still load, and they differ in the reduction kind they
  // get.
  for (const Generation& older : {Generation{kFirstCode, 91.25, kNotSet, ReductionKind::kOldFile, {1, 2, 2}},
                                  {kSecondCode, 80, kNotSet, ReductionKind::kOldFile, {0, 1, 0}},
                                  {kThirdCode, 91.25, 1, ReductionKind::kBinomial, {1, 2, 2}},
                                  {0x12345678, 91.25, 1, ReductionKind::kOldFile, {1, 2, 2}},
                                  {0xF0000000, 91.25, 1, ReductionKind::kBinomial, {1, 2, 2}}}) {
    SCOPED_TRACE(older.code);
    const bool isKnown = older.code == kFirstCode || older.code == kSecondCode || older.code == kThirdCode;
    // A record with an unknown code is given 17 bytes of garbage and the pattern, so the reader
    // has to find the rest of it by scanning.
    const Bytes record = isKnown ? Record(older.code) : WithResyncPattern(Record(older.code), Bytes(17, 0xAB));
    const Model model = RestoreFromBytes(Joined(AnglePrefix(true), record));
    ASSERT_TRUE(CallSucceeded());
    ExpectHandMadePixels(model, true);
    // Margins of 75, an accuracy score of K_OFF and a step fraction of 0.5 replace what the
    // current generation stores in the same hand-made model, namely 60 and 65, 95 and 0.25.
    ExpectAnswers(model, {{K_INQUIRE_CERTAINTY, older.certainty},
                          {K_PARAM_MARGIN_X, 75},
                          {K_PARAM_MARGIN_Y, 75},
                          {K_ANGLE_STEP, 7.5},
                          {K_ANGLE_ACCURACY_SCORE, K_OFF},
                          {K_ANGLE_STEP_FRACTION, 0.5}});
    const SearchSettings& settings = PatObjectOf(model).Model().settings;
    EXPECT_EQ(settings.firstLevel, older.firstLevel);
    EXPECT_EQ(settings.scoreSignMode, kNotSet);
    const ModelPyramid& pyramid = PyramidOf(model);
    EXPECT_EQ(pyramid.levels[0].reductionKind, older.reduction);
    EXPECT_EQ(older.prunedAndFinerLast,
              (std::array<int, 3>{pyramid.levelParams[0].pruned, pyramid.levelParams[0].finerLastLevel,
                                  pyramid.levelParams[1].finerLastLevel}));
  }
}

TEST_F(StreamFormatTest, FindsTheRecordBehindWhatMayPrecedeIt) {
  // The version is the 16-bit word behind the 4-byte code, and 1 is the usual value. A record with
  // version 2 is read here by way of the pattern.
  const Bytes wrongVersion = With<uint16_t>(Record(), 4, 2);
  const size_t firstMarker = Record().size() - 36;
  // Nothing, a short lead or a whole prefix may stand in front, and bytes may follow the record.
  // The marker needn't hold the 5 that the writer puts there. The garbage {1, 1, 7} starts a match
  // and breaks it, after which the scan must still find the real pattern.
  const std::vector<Bytes> readable = {Record(),
                                       Joined({2, 0, 0, 0}, Record()),
                                       Joined({2, 0, 1, 0}, Joined(OverscanPrefix(), Record())),
                                       Joined(Record(), Bytes(100, 0xAB)),
                                       With<uint16_t>(Record(), firstMarker, 0xFFFF),
                                       WithResyncPattern(wrongVersion, {1, 1, 7}),
                                       WithResyncPattern(wrongVersion, Bytes(999, 7))};
  for (size_t i = 0; i < readable.size(); ++i) {
    const Model model = RestoreFromBytes(readable[i]);
    ASSERT_TRUE(CallSucceeded()) << i;
    ExpectHandMadePixels(model, false);
  }
  // A surplus 1 spoils the match, and the byte that did so begins no new one.
  for (const Bytes& garbage : {Bytes(1000, 7), Bytes{1}}) {
    // 999 garbage bytes were accepted above and 1000 are refused, which fixes the limit of the
    // scan. The single 1 makes six in a row: the sixth stands where the 0 should be, and the 0
    // after it finds no match under way.
    EXPECT_EQ(RestoreFromBytes(WithResyncPattern(wrongVersion, garbage)), K_NULL);
    EXPECT_TRUE(FileWasRefused());
  }
}

TEST_F(StreamFormatTest, OddChoicesAreReadAsASearchWouldTakeThem) {
  Bytes record = Record();
  // Each Put overwrites one or more neighbouring fields with values outside their range; the
  // expected results stand in the tuples below.
  Put<int16_t>(record, kSettings, -2);
  Put<int16_t>(record, kSettings + 56, -4, 0, 5);
  Put<int16_t>(record, kSettings + 82, 101);
  Put<int32_t>(record, kHeader + 214, 7);
  Put<uint16_t>(record, kShortBody + 8, 6);
  Put<int16_t>(record, kShortBody + 84 + 4, 0, 300);
  // Just the low 32 bits count. They are 0xFFFFFFFE, which is -2 as a signed number; the upper
  // half is ignored.
  Put<int64_t>(record, kShortBody + 84 + 28, 0x12345678FFFFFFFE);
  const Model model = RestoreFromBytes(Joined(AnglePrefix(), record));
  ASSERT_TRUE(CallSucceeded());
  const ModelRecord& read = PatObjectOf(model).Model();
  const SearchSettings& settings = read.settings;
  EXPECT_EQ(std::tuple(settings.number, settings.lastLevel, settings.levelStep, settings.pruneMode,
                       settings.analysisThreshold, read.numberMode),
            std::tuple(0, 0, 1, K_OFF, kNotSet, K_DEFAULT));
  const LevelParams& params = read.pyramid->levelParams[0];
  EXPECT_EQ(std::tuple(params.stepX, params.stepY, params.peakAllowance, read.pyramid->levels[0].bitsPerPixel),
            std::tuple(1, 1, -2, 8));

  // Angles are brought into one turn and rounded: 725.0004 - 720 leaves 5.0004, kept as 5, and
  // -90.5 + 360 gives 269.5.
  for (const auto& [stored, kept] : {std::pair(725.0004, 5.0), {-90.5, 269.5}, {K_DEFAULT, 0.0}}) {
    const Model turned = RestoreFromBytes(Joined(With<double>(AnglePrefix(), 12, stored), Record()));
    EXPECT_EQ(Ask(turned, K_ANGLE_START), kept) << "a start angle of " << stored << ", as KpatSetAngle keeps it";
  }
  const Model turned = RestoreFromBytes(Joined(With<double>(OverscanPrefix(), kOverscanAngles + 88, -330), Record()));
  EXPECT_EQ(Ask(turned, K_ANGLE_START), 30);

  // The section starts with two doubles and a 32-bit number, 20 bytes in all. The second prefix
  // covers the same 20 bytes with five words of -9999, and both cases must end in the same
  // defaults.
  const Bytes outOfRange =
      With<int32_t>(With<double>(OverscanPrefix(), kOverscanSection, 150, 2), kOverscanSection + 16, 7);
  const Bytes absent = With<int32_t>(OverscanPrefix(), kOverscanSection, -9999, -9999, -9999, -9999, -9999);
  for (const Bytes& prefix : {outOfRange, absent}) {
    const Model overscan = RestoreFromBytes(Joined(prefix, Record()));
    ASSERT_TRUE(CallSucceeded());
    const OverscanRecord& stored = PatObjectOf(overscan).overscan->Record();
    EXPECT_EQ(std::tuple(stored.stepPercentage, stored.stepFactor, stored.numberMode),
              std::tuple(K_DEFAULT, 0.5, K_DEFAULT));
  }
}

// Other writers left these as they happened to lie in memory.
TEST_F(StreamFormatTest, UnusedFieldsMayHoldAnything) {
  Bytes record = Record();
  // Fills the half-open range from..to, so a field that starts at the second offset stays intact.
  const auto spoil = [&](size_t from, size_t to) { std::fill(&record[from], &record[to], 0xFF); };
  spoil(kSnapshot, kSettings);
  spoil(kHeader + 218, kShortBody);
  // 26 is 2 * 10 + 6, so the filling begins at the last word pair of the third descriptor and
  // spares that level's size and pixel depth.
  spoil(kShortBody + 4 + 26, kShortBody + 84);
  spoil(kShortBody + 84 + 3 * 40, kShortBody + 404);
  const Model model = RestoreFromBytes(record);
  ASSERT_TRUE(CallSucceeded());
  ExpectHandMadePixels(model, false);
  // Changing the speed must drop the preprocessed state.
  KpatSetSpeed(model, K_SPEED_NORMAL);
  EXPECT_EQ(Ask(model, K_INQUIRE_PREPROCESSED), 0) << "the stored use count must not hold the model";
}

TEST_F(StreamFormatTest, OverscanSnapshotFillsWholeWords) {
  const Model model = RestoreFromBytes(Joined(OverscanPrefix(), Record()));
  const OverscanModel& overscan = *PatObjectOf(model).overscan;
  // One byte more than the 154 words of 8 bytes need, as a guard: 154 * 8 = 1232.
  Bytes snapshot(1233, 0xEE);
  int64_t words = -1;
  EXPECT_EQ(SaveToMemory(overscan, nullptr, &words), SnapshotStatus::kNoDestination);
  EXPECT_EQ(SaveToMemory(OverscanModel(), snapshot.data(), &words), SnapshotStatus::kNoPixels);
  EXPECT_EQ(words, 0);
  EXPECT_EQ(SaveToMemory(overscan, snapshot.data(), &words), SnapshotStatus::kOk);
  EXPECT_EQ(words, 154);
  // The 25 * 20 = 500 pixels start at 728 and end before 1228. Four zeros fill the last word up to
  // 1232, and the guard byte behind it must be untouched.
  EXPECT_EQ(Bytes(snapshot.begin() + 728 + 499, snapshot.end()), (Bytes{Grey(0, 24, 19), 0, 0, 0, 0, 0xEE}));
}

}  // namespace
}  // namespace kov::pat
