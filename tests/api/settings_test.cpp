#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "support/angle_fixture.h"

namespace kov::test {
namespace {

using Answers = std::vector<std::pair<int64_t, double>>;

void ExpectAnswers(KovId object, const Answers& answers) {
  for (const auto& [question, answer] : answers) EXPECT_EQ(Ask(object, question), answer) << "question " << question;
}

class SettingsTest : public ApiTest {
 protected:
  Model NewModel() const { return Teach(image_, {10, 20, 64, 48}); }

  const HostImage image_ = ToImage(RenderBackground(100, 100));
};

TEST_F(SettingsTest, NewObjectsHaveTheirDefaults) {
  ExpectAnswers(NewModel(), {{K_INQUIRE_WIDTH, 64},
                             {K_INQUIRE_HEIGHT, 48},
                             {K_INQUIRE_WIDTH_WITH_MARGIN, 64},
                             {K_INQUIRE_HEIGHT_WITH_MARGIN, 48},
                             {K_INQUIRE_REFERENCE_X, 31.5},
                             {K_INQUIRE_REFERENCE_Y, 23.5},
                             {K_INQUIRE_SOURCE_REFERENCE_X, 41.5},
                             {K_INQUIRE_SOURCE_REFERENCE_Y, 43.5},
                             {K_PARAM_SOURCE_X, 10},
                             {K_PARAM_SOURCE_Y, 20},
                             {K_INQUIRE_SPEED, 2},
                             {K_INQUIRE_ACCURACY, 2},
                             {K_INQUIRE_WINDOW_X, 0},
                             {K_INQUIRE_WINDOW_WIDTH, K_EVERY},
                             {K_INQUIRE_PREPROCESSED, 0},
                             {K_INQUIRE_ACCEPTANCE, 70},
                             {K_INQUIRE_CERTAINTY, 80},
                             {K_INQUIRE_NUMBER, 1},
                             {K_INQUIRE_PIXEL_BITS, 8},
                             {K_INQUIRE_CHOSEN_FIRST_LEVEL, 3},
                             {K_INQUIRE_CHOSEN_LAST_LEVEL, 0},
                             {K_INQUIRE_COARSEST_LEVEL, 5},
                             {K_INQUIRE_MODEL_TYPE, K_MODEL_CLASSIC},
                             {K_INQUIRE_SYSTEM, K_HOST_SYSTEM},
                             {1016, 0},
                             {K_PARAM_FIRST_LEVEL, K_DEFAULT},
                             {K_PARAM_MARGIN_Y, 75},
                             {K_PARAM_BORDER_MODE, K_BORDER_OVERHANG},
                             {K_ANGLE_SWITCH, K_OFF},
                             {K_ANGLE_START, 0},
                             {K_ANGLE_RANGE_BELOW, 0},
                             {K_ANGLE_RANGE_ABOVE, 0},
                             {K_ANGLE_STEP, 5},
                             {K_ANGLE_ACCURACY, K_OFF},
                             {K_ANGLE_REFINE_WINDOW, 14},
                             {K_ANGLE_TRACE, K_OFF},
                             {K_ANGLE_STEP_FRACTION, 0.5},
                             {K_ANGLE_INTERPOLATION, K_INTERPOLATE_NEAREST},
                             {K_ANGLE_ACCURACY_SCORE, K_DEFAULT},
                             {K_INQUIRE_ANGLE_STEP_USED, 5},
                             {K_INQUIRE_ANGLE_ACCURACY_USED, K_OFF}});
  ExpectAnswers(NewResult(), {{K_INQUIRE_ENTRIES, K_DEFAULT},
                              {K_PARAM_TARGET_CACHE, K_DEFAULT},
                              {K_PARAM_FORGET_TARGET, K_ON},
                              {K_PARAM_KEEP_SUMS, K_OFF},
                              {K_PARAM_OUTPUT_UNITS, K_UNITS_AUTOMATIC}});
  ExpectAnswers(Result(KpatAllocResultNoCaching(K_DEFAULT, 7, nullptr)),
                {{K_INQUIRE_ENTRIES, 7}, {K_PARAM_FORGET_TARGET, K_OFF}, {K_INQUIRE_SYSTEM, K_HOST_SYSTEM}});
}

struct Setting {
  int64_t code;
  double given;
  double read;
  bool undoesPreprocessing;
};

// Sets each on a preprocessed model of its own. Setting the same again must undo nothing.
void ExpectSettings(const std::function<Model()>& newModel, void (*set)(KovId, int64_t, double),
                    const std::vector<Setting>& settings) {
  for (const Setting& setting : settings) {
    SCOPED_TRACE(testing::Message() << "code " << setting.code << " set to " << setting.given);
    const Model model = newModel();
    for (const bool isRepeat : {false, true}) {
      KpatPreprocModel(K_NULL, model, K_DEFAULT);
      set(model, setting.code, setting.given);
      EXPECT_TRUE(CallSucceeded());
      EXPECT_EQ(Ask(model, setting.code), setting.read);
      EXPECT_EQ(Ask(model, K_INQUIRE_PREPROCESSED) == 0, setting.undoesPreprocessing && !isRepeat);
    }
  }
}

TEST_F(SettingsTest, SearchParametersReadBack) {
  ExpectSettings([&] { return NewModel(); }, KpatSetSearchParameter,
                 {
                     {K_PARAM_SOURCE_X, 1409, 1409, false},
                     {K_PARAM_SOURCE_Y, -7.9, -7, false},
                     {K_PARAM_FIRST_LEVEL, K_LEVEL_FROM_ANALYSIS, K_LEVEL_FROM_ANALYSIS, true},
                     {K_PARAM_FIRST_LEVEL, 1409, K_DEFAULT, false},
                     {K_PARAM_LAST_LEVEL, 1, 1, true},
                     {K_PARAM_LEVEL_STEP, 2, 2, true},
                     {K_PARAM_PRUNING, K_OFF, K_OFF, true},
                     {K_PARAM_ANALYSIS_THRESHOLD, 50, 50, true},
                     {K_PARAM_MARGIN_X, 20.5, 21, false},
                     {K_PARAM_MARGIN_Y, 0, 75, false},
                     {K_PARAM_SCORE_SIGN, K_SIGN_IGNORED, K_SIGN_IGNORED, false},
                     {K_PARAM_INTERMEDIATE_SCORE, 12.5, 12.5, false},
                     {K_PARAM_EXTRA_PEAKS, 100000, 100000, false},
                     {K_PARAM_PEAK_LIMIT, 9, 9, false},
                     {K_PARAM_BORDER_MODE, K_OFF, K_OFF, false},
                     {K_PARAM_MODEL_ANGLE, -33.25, -33.25, false},
                     {K_PARAM_MODEL_ANGLE, K_DEFAULT, 0, false},
                     {K_PARAM_NUMBER_MODE, K_EVERY, K_EVERY, false},
                 });
}

TEST_F(SettingsTest, AngleSettingsReadBack) {
  ExpectSettings([&] { return NewModel(); }, KpatSetAngle,
                 {
                     {K_ANGLE_SWITCH, K_ON, K_ON, true},
                     {K_ANGLE_SWITCH, K_OFF, K_OFF, false},
                     {K_ANGLE_START, -90, 270, true},
                     {K_ANGLE_START, 359.9995, 0, true},
                     {K_ANGLE_START, 720.25, 0.25, true},
                     {K_ANGLE_RANGE_BELOW, 180, 180, true},
                     {K_ANGLE_RANGE_ABOVE, 12.5, 12.5, true},
                     {K_ANGLE_STEP, K_STEP_FROM_PATTERN, K_STEP_FROM_PATTERN, true},
                     {K_ANGLE_STEP, K_DEFAULT, 5, true},
                     {K_ANGLE_ACCURACY, 0.1, 0.1, true},
                     {K_ANGLE_INTERPOLATION, K_INTERPOLATE_BICUBIC, K_INTERPOLATE_BICUBIC, true},
                     {K_ANGLE_ACCURACY_SCORE, 90, 90, true},
                     {K_ANGLE_STEP_FRACTION, 0.25, 0.25, true},
                     {K_ANGLE_REFINE_WINDOW, 3.7, 3, false},
                     {K_ANGLE_TRACE, K_ON, K_ON, false},
                 });
}

// The setters that have an export of their own, by the question that reads them back.
void SetByQuestion(KovId model, int64_t question, double value) {
  const auto whole = static_cast<int64_t>(value);
  if (question == K_INQUIRE_SPEED) KpatSetSpeed(model, whole);
  if (question == K_INQUIRE_ACCURACY) KpatSetAccuracy(model, whole);
  if (question == K_INQUIRE_NUMBER) KpatSetNumber(model, whole);
  if (question == K_INQUIRE_ACCEPTANCE) KpatSetAcceptance(model, value);
  if (question == K_INQUIRE_CERTAINTY) KpatSetCertainty(model, value);
}

TEST_F(SettingsTest, PlainSettingsReadBack) {
  ExpectSettings([&] { return NewModel(); }, SetByQuestion,
                 {
                     {K_INQUIRE_SPEED, 3, 3, true},
                     {K_INQUIRE_ACCURACY, 1, 1, true},
                     {K_INQUIRE_ACCEPTANCE, 55.5, 55.5, false},
                     {K_INQUIRE_CERTAINTY, 99.25, 99.25, false},
                     {K_INQUIRE_NUMBER, 0, K_EVERY, false},
                     {K_INQUIRE_NUMBER, K_EVERY, K_EVERY, false},
                     {K_INQUIRE_NUMBER, K_DEFAULT, K_EVERY, false},
                     {K_INQUIRE_NUMBER, 40000, 32767, false},
                     {K_INQUIRE_NUMBER, 65537, 32767, false},
                 });
}

TEST_F(SettingsTest, CoordinatesCanBeKeptOrLeftToTheDefault) {
  const Model model = NewModel();
  KpatSetCenter(model, -3.5, 100);
  KpatSetCenter(model, K_KEEP, K_DEFAULT);
  KpatSetPosition(model, 1, 2, 3, 4);
  KpatSetPosition(model, K_KEEP, K_DEFAULT, K_EVERY, K_KEEP);
  // The second half asks the same by the earlier codes.
  ExpectAnswers(model, {{K_INQUIRE_REFERENCE_X, -3.5},
                        {K_INQUIRE_REFERENCE_Y, 23.5},
                        {K_INQUIRE_WINDOW_X, 1},
                        {K_INQUIRE_WINDOW_Y, 0},
                        {K_INQUIRE_WINDOW_WIDTH, K_EVERY},
                        {K_INQUIRE_WINDOW_HEIGHT, 4},
                        {100, -3.5},
                        {101, 23.5},
                        {102, 1},
                        {103, 0},
                        {104, K_EVERY},
                        {105, 4},
                        {106, 2},
                        {113, K_OFF},
                        {200, 70},
                        {202, 80},
                        {1009, 1}});
}

TEST_F(SettingsTest, ResetUndoesPreprocessingOnlyIfTheLevelsChange) {
  const Model model = NewModel();
  KpatSetSearchParameter(model, K_PARAM_PEAK_LIMIT, 9);
  KpatSetSearchParameter(model, K_PARAM_MARGIN_X, 10);
  KpatSetSearchParameter(model, K_PARAM_BORDER_MODE, K_OFF);
  KpatPreprocModel(image_, model, K_DEFAULT);
  KpatSetSearchParameter(model, K_PARAM_RESET, 0);
  ExpectAnswers(model, {{K_INQUIRE_PREPROCESSED, 1},
                        {K_PARAM_MARGIN_X, 75},
                        {K_PARAM_BORDER_MODE, K_BORDER_OVERHANG},
                        {K_PARAM_PEAK_LIMIT, 9}});

  KpatSetSearchParameter(model, K_PARAM_LAST_LEVEL, 1);
  KpatPreprocModel(image_, model, K_DEFAULT);
  KpatSetSearchParameter(model, K_EVERY, K_DEFAULT);
  ExpectAnswers(model, {{K_INQUIRE_PREPROCESSED, 0}, {K_PARAM_LAST_LEVEL, K_DEFAULT}});
}

// The level that the analysis chooses, asked of a model that was never analysed before.
double AnalysedLevel(KovId image, double threshold) {
  const Model model = Teach(image, {10, 20, 200, 180});
  KpatSetSearchParameter(model, K_PARAM_FIRST_LEVEL, K_LEVEL_FROM_ANALYSIS);
  KpatSetSearchParameter(model, K_PARAM_ANALYSIS_THRESHOLD, threshold);
  return Ask(model, K_INQUIRE_CHOSEN_FIRST_LEVEL);
}

TEST_F(SettingsTest, AnAnalysisServesOnlyTheThresholdItWasMadeFor) {
  const HostImage image = ToImage(RenderBackground(300, 300));
  const std::vector<double> thresholds = {35, 99, 1, 99};
  EXPECT_NE(AnalysedLevel(image, 35), AnalysedLevel(image, 99));
  for (const bool isPreprocessed : {false, true}) {
    const Model model = Teach(image, {10, 20, 200, 180});
    KpatSetSearchParameter(model, K_PARAM_FIRST_LEVEL, K_LEVEL_FROM_ANALYSIS);
    for (const double threshold : thresholds) {
      if (isPreprocessed) KpatPreprocModel(K_NULL, model, K_DEFAULT);
      KpatSetSearchParameter(model, K_PARAM_ANALYSIS_THRESHOLD, threshold);
      EXPECT_EQ(Ask(model, K_INQUIRE_CHOSEN_FIRST_LEVEL), AnalysedLevel(image, threshold))
          << "threshold " << threshold << (isPreprocessed ? ", preprocessed before" : "");
    }
  }
}

// However far below 0, an analysis threshold demands no score, as 0 does; it is not taken for the default.
TEST_F(SettingsTest, AnAnalysisThresholdFarBelowZeroDemandsNoScore) {
  // Fine detail, which a coarse level keeps only at a low score.
  const HostImage image = ToImage(Render({.width = 300, .height = 300, .seed = 3, .grain = 1.5}));
  ASSERT_NE(AnalysedLevel(image, 0), AnalysedLevel(image, K_DEFAULT));
  for (const double threshold : {-1.0, -32767.0, -32768.0, -1e9, -std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(AnalysedLevel(image, threshold), AnalysedLevel(image, 0)) << threshold;
    const Model model = NewModel();
    KpatSetSearchParameter(model, K_PARAM_ANALYSIS_THRESHOLD, threshold);
    EXPECT_LT(Ask(model, K_PARAM_ANALYSIS_THRESHOLD), 0) << threshold;
  }
}

// However far below 0, a score sign grades the sign as K_SIGN_GRADED does; it is not taken for the default, which
// scores a spoiled copy lower.
TEST_F(SettingsTest, AScoreSignFarBelowZeroGradesTheSign) {
  Picture spoiled = ToPicture(image_);
  for (size_t index = 0; index < spoiled.pixels.size(); index += 3) spoiled.pixels[index] ^= 0x1F;
  const HostImage scene = ToImage(spoiled);
  const auto score = [&](double sign) {
    const Model model = NewModel();
    KpatSetSearchParameter(model, K_PARAM_SCORE_SIGN, sign);
    const std::vector<Occurrence> found = Find(scene, model);
    return found.size() == 1 ? found[0].score : 0;
  };
  const double graded = score(K_SIGN_GRADED);
  ASSERT_GT(graded, score(K_DEFAULT) + 1);
  for (const double sign : {-32768.0, -32769.0, -1e9, -1e300, -std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(score(sign), graded) << sign;
    const Model model = NewModel();
    KpatSetSearchParameter(model, K_PARAM_SCORE_SIGN, sign);
    EXPECT_NE(Ask(model, K_PARAM_SCORE_SIGN), K_DEFAULT) << sign;
  }
}

TEST_F(SettingsTest, AnswersComeInTheTypeAskedFor) {
  const Model model = NewModel();
  KpatSetCenter(model, 70.5, -70.5);
  int32_t narrow[2] = {0, 12345};
  EXPECT_EQ(KpatInquire(model, K_INQUIRE_REFERENCE_Y | K_AS_INT32, narrow), -71);
  EXPECT_EQ(narrow[0], -71);
  EXPECT_EQ(narrow[1], 12345);

  int64_t wide = 0;
  EXPECT_EQ(KpatInquire(model, K_INQUIRE_REFERENCE_X | K_AS_INT64, &wide), 71);
  EXPECT_EQ(wide, 71);
  KpatInquire(model, K_INQUIRE_SYSTEM | K_AS_ID, &wide);
  EXPECT_EQ(wide, K_HOST_SYSTEM);

  double real = 0;
  EXPECT_EQ(KpatInquire(model, K_INQUIRE_REFERENCE_X | K_AS_DOUBLE, &real), 70);
  EXPECT_EQ(real, 70.5);
  KpatSetCenter(model, 1e30, 0);
  EXPECT_EQ(KpatInquire(model, K_INQUIRE_REFERENCE_X, nullptr), std::numeric_limits<int64_t>::max());
  // A double answer this close to the limits already reads as the limit.
  constexpr double kNearLimit = 9223372036854773760.0;
  KpatSetSearchParameter(model, K_PARAM_SOURCE_X, kNearLimit);
  EXPECT_EQ(KpatInquire(model, K_PARAM_SOURCE_X, &real), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(real, kNearLimit);
  EXPECT_EQ(KpatInquire(model, K_PARAM_SOURCE_X | K_AS_INT64, nullptr), int64_t{9223372036854773760});
  KpatSetSearchParameter(model, K_PARAM_SOURCE_Y, -kNearLimit);
  EXPECT_EQ(KpatInquire(model, K_PARAM_SOURCE_Y, nullptr), std::numeric_limits<int64_t>::min());
  KpatSetSearchParameter(model, K_PARAM_SOURCE_Y, -kNearLimit + 2048);
  EXPECT_EQ(KpatInquire(model, K_PARAM_SOURCE_Y, nullptr), int64_t{-9223372036854771712});
}

// ---- Refused settings ----

enum class ModelKind { kClassic, kAngleSearch, kOverscan };

class RefusedSettingTest : public ApiTest {
 protected:
  // Preprocessed, with a few settings away from their defaults, so that a refused value put back to a default shows.
  Model NewModel(ModelKind kind) const {
    const int64_t margin = CarrierOf(kPattern).width;
    const PixelSize size = {kPattern.width + 2 * margin, kPattern.height + 2 * margin};
    const Pose centre = {static_cast<double>(size.width - 1) / 2, static_cast<double>(size.height - 1) / 2};
    const HostImage image = ToImage(SceneWith(CarrierOf(kPattern), {centre}, size));
    const int64_t type = kind == ModelKind::kOverscan ? K_MODEL_OVERSCAN : K_MODEL_CLASSIC;
    Model model = Teach(image, {margin, margin, kPattern.width, kPattern.height}, type);
    if (kind != ModelKind::kClassic) SetAngleRange(model, {0, 10, 10});
    KpatSetNumber(model, 2);
    KpatSetAcceptance(model, 60);
    KpatSetSearchParameter(model, K_PARAM_NUMBER_MODE, K_EVERY);
    KpatSetSearchParameter(model, K_PARAM_BORDER_MODE, K_OFF);
    KpatPreprocModel(K_NULL, model, K_DEFAULT);
    EXPECT_TRUE(CallSucceeded());
    return model;
  }

  // All that a model of any kind answers: where it lies, the plain settings, how it is searched and over which angles.
  static constexpr auto kPlaces =
      std::to_array<int64_t>({K_INQUIRE_WIDTH, K_INQUIRE_HEIGHT, K_INQUIRE_REFERENCE_X, K_INQUIRE_REFERENCE_Y,
                              K_INQUIRE_SOURCE_REFERENCE_X, K_INQUIRE_SOURCE_REFERENCE_Y, K_INQUIRE_WINDOW_X,
                              K_INQUIRE_WINDOW_Y, K_INQUIRE_WINDOW_WIDTH, K_INQUIRE_WINDOW_HEIGHT, K_PARAM_SOURCE_X,
                              K_PARAM_SOURCE_Y, K_INQUIRE_WIDTH_WITH_MARGIN, K_INQUIRE_HEIGHT_WITH_MARGIN});
  static constexpr auto kPlain = std::to_array<int64_t>({K_INQUIRE_SPEED, K_INQUIRE_ACCURACY, K_INQUIRE_PREPROCESSED,
                                                         K_INQUIRE_ACCEPTANCE, K_INQUIRE_NUMBER, K_INQUIRE_CERTAINTY});
  static constexpr auto kSearch = std::to_array<int64_t>(
      {K_PARAM_FIRST_LEVEL, K_PARAM_LAST_LEVEL, K_PARAM_LEVEL_STEP, K_PARAM_PRUNING, K_PARAM_MARGIN_X, K_PARAM_MARGIN_Y,
       K_PARAM_SCORE_SIGN, K_PARAM_INTERMEDIATE_SCORE, K_PARAM_EXTRA_PEAKS, K_INQUIRE_CHOSEN_FIRST_LEVEL,
       K_INQUIRE_CHOSEN_LAST_LEVEL, K_PARAM_PEAK_LIMIT, K_PARAM_BORDER_MODE, K_PARAM_MODEL_ANGLE, K_INQUIRE_MODEL_TYPE,
       K_PARAM_ANALYSIS_THRESHOLD, K_PARAM_NUMBER_MODE, K_INQUIRE_COARSEST_LEVEL});
  static constexpr auto kAngles = std::to_array<int64_t>(
      {K_ANGLE_SWITCH, K_ANGLE_START, K_ANGLE_RANGE_BELOW, K_ANGLE_RANGE_ABOVE, K_ANGLE_STEP, K_ANGLE_ACCURACY,
       K_ANGLE_REFINE_WINDOW, K_ANGLE_TRACE, K_ANGLE_INTERPOLATION, K_ANGLE_ACCURACY_SCORE, K_INQUIRE_ANGLE_STEP_USED,
       K_ANGLE_STEP_FRACTION, K_INQUIRE_ANGLE_ACCURACY_USED});

  // Every answer about the model, and its pixels and don't-care mask.
  static auto State(KovId model) {
    std::vector<double> answers;
    using Questions = std::span<const int64_t>;
    for (const Questions questions : {Questions(kPlaces), Questions(kPlain), Questions(kSearch), Questions(kAngles)}) {
      for (const int64_t question : questions) answers.push_back(Ask(model, question));
    }
    const HostImage pixels(kPattern.width, kPattern.height);
    const HostImage mask(kPattern.width, kPattern.height);
    KpatCopy(model, pixels, K_DEFAULT);
    KpatCopy(model, mask, K_COPY_MASK | K_COPY_CLEAR_REST | 1);
    return std::tuple(answers, pixels.Pixels(), mask.Pixels());
  }

  static constexpr Workpiece kPattern{36, 30};
  const std::vector<Pose> poses_ = {{70.3, 60.6, 4}, {180.5, 150.2, 0}};
  const HostImage scene_ = ToImage(SceneWith(CarrierOf(kPattern), poses_));
  const HostImage deep_{KovImageAllocBands(100, 80, 1, 16)};
  const HostImage small_{ToImage(RenderBackground(20, 20))};
};

TEST_F(RefusedSettingTest, ChangesNothingOfAnyKindOfModel) {
  // KpatSetPosition has no row: it takes every value.
  const std::vector<std::pair<std::string, std::function<void(KovId)>>> refusals = {
      {"acceptance NaN", [](KovId model) { KpatSetAcceptance(model, NAN); }},
      {"certainty NaN", [](KovId model) { KpatSetCertainty(model, NAN); }},
      {"number -1", [](KovId model) { KpatSetNumber(model, -1); }},
      {"accuracy 5", [](KovId model) { KpatSetAccuracy(model, 5); }},
      {"speed -1", [](KovId model) { KpatSetSpeed(model, -1); }},
      {"centre infinite", [](KovId model) { KpatSetCenter(model, 1, INFINITY); }},
      {"don't-care mask of 16 bits", [&](KovId model) { KpatSetDontCare(model, deep_, 0, 0, 0); }},
      {"don't-care mask too small", [&](KovId model) { KpatSetDontCare(model, small_, 0, 0, 0); }},
      {"angle switch 1", [](KovId model) { KpatSetAngle(model, K_ANGLE_SWITCH, 1); }},
      {"angle range 200", [](KovId model) { KpatSetAngle(model, K_ANGLE_RANGE_BELOW, 200); }},
      {"angle step 0", [](KovId model) { KpatSetAngle(model, K_ANGLE_STEP, 0); }},
      {"angle setting 1", [](KovId model) { KpatSetAngle(model, 1, 0); }},
      {"border mode -1", [](KovId model) { KpatSetSearchParameter(model, K_PARAM_BORDER_MODE, -1); }},
      {"pruning -1", [](KovId model) { KpatSetSearchParameter(model, K_PARAM_PRUNING, -1); }},
      {"level step 90", [](KovId model) { KpatSetSearchParameter(model, K_PARAM_LEVEL_STEP, 90); }},
      {"last level -1", [](KovId model) { KpatSetSearchParameter(model, K_PARAM_LAST_LEVEL, -1); }},
      {"number mode 7", [](KovId model) { KpatSetSearchParameter(model, K_PARAM_NUMBER_MODE, 7); }},
      {"model angle 400", [](KovId model) { KpatSetSearchParameter(model, K_PARAM_MODEL_ANGLE, 400); }},
      {"intermediate score NaN", [](KovId model) { KpatSetSearchParameter(model, K_PARAM_INTERMEDIATE_SCORE, NAN); }},
      {"a result's code", [](KovId model) { KpatSetSearchParameter(model, K_PARAM_TARGET_CACHE, K_ON); }},
  };
  for (const auto& [kind, kindName] :
       {std::pair(ModelKind::kClassic, "classic"), std::pair(ModelKind::kAngleSearch, "angle search"),
        std::pair(ModelKind::kOverscan, "overscan")}) {
    const Model pristine = NewModel(kind);
    const auto before = State(pristine);
    const std::vector<Occurrence> found = Find(scene_, pristine);
    ASSERT_FALSE(found.empty());
    for (const auto& [name, refuse] : refusals) {
      SCOPED_TRACE(::testing::Message() << kindName << " model, " << name);
      const Model model = NewModel(kind);
      refuse(model);
      EXPECT_EQ(KovErrorCode(), K_ERROR_INVALID_PARAMETER);
      EXPECT_TRUE(State(model) == before);
      KpatPreprocModel(K_NULL, model, K_DEFAULT);
      EXPECT_TRUE(CallSucceeded());
      EXPECT_EQ(Find(scene_, model), found);
      EXPECT_TRUE(State(model) == before);
    }
  }
}

}  // namespace
}  // namespace kov::test
