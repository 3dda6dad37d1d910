#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "support/api_fixture.h"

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

}  // namespace
}  // namespace kov::test
