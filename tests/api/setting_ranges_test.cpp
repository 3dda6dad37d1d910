// The ends of every setting's range, and what the values do that no range bounds.

#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "support/api_fixture.h"
#include "support/stream_fixture.h"

namespace kov::test {
namespace {

constexpr char kBadValue[] = "Invalid parameter specified.";
constexpr char kThirdRange[] = "Parameter 3 not in supported range.";
constexpr char kThirdList[] = "Parameter 3 not in supported list.";

using Setter = std::function<void(KovId, double)>;

Setter ByAngle(int64_t setting) {
  return [=](KovId model, double value) { KpatSetAngle(model, setting, value); };
}
Setter ByParameter(int64_t parameter) {
  return [=](KovId model, double value) { KpatSetSearchParameter(model, parameter, value); };
}
const Setter kNumber = [](KovId model, double value) { KpatSetNumber(model, static_cast<int64_t>(value)); };
const Setter kAccuracy = [](KovId model, double value) { KpatSetAccuracy(model, static_cast<int64_t>(value)); };
const Setter kSpeed = [](KovId model, double value) { KpatSetSpeed(model, static_cast<int64_t>(value)); };
const Setter kAcceptance = [](KovId model, double value) { KpatSetAcceptance(model, value); };
const Setter kCertainty = [](KovId model, double value) { KpatSetCertainty(model, value); };

struct End {
  double value;
  const char* refusal;  // null when the value is taken
  double read;          // what the question answers afterwards, when taken
};

struct Range {
  const char* setting;
  Setter set;
  int64_t question;
  std::vector<End> ends;
};

Range AngleSetting(const char* name, int64_t setting, std::vector<End> ends) {
  return {name, ByAngle(setting), setting, std::move(ends)};
}
Range SearchParameter(const char* name, int64_t parameter, std::vector<End> ends) {
  return {name, ByParameter(parameter), parameter, std::move(ends)};
}

// Both sides of each end. A setting without a range is shown far beyond what it means.
const std::vector<Range> kRanges = {
    {"number",
     kNumber,
     K_INQUIRE_NUMBER,
     {{-1, "Number of occurrences must be > 0.", 0},
      {0, nullptr, K_EVERY},
      {32767, nullptr, 32767},
      {32768, nullptr, 32767}}},
    {"accuracy",
     kAccuracy,
     K_INQUIRE_ACCURACY,
     {{-1, "Accuracy value not in supported list.", 0},
      {0, nullptr, 0},
      {4, nullptr, 4},
      {5, "Accuracy value not in supported list.", 0}}},
    {"speed",
     kSpeed,
     K_INQUIRE_SPEED,
     {{-1, "Speed factor value not in supported list.", 0},
      {0, nullptr, 0},
      {4, nullptr, 4},
      {5, "Speed factor value not in supported list.", 0}}},
    {"acceptance", kAcceptance, K_INQUIRE_ACCEPTANCE, {{-1, nullptr, -1}, {101, nullptr, 101}}},
    {"certainty", kCertainty, K_INQUIRE_CERTAINTY, {{-1, nullptr, -1}, {101, nullptr, 101}}},
    AngleSetting("range below", K_ANGLE_RANGE_BELOW, {{-0.01, kThirdRange, 0}, {0, nullptr, 0}}),
    AngleSetting("range above", K_ANGLE_RANGE_ABOVE, {{180, nullptr, 180}, {180.01, kThirdRange, 0}}),
    AngleSetting("angle step", K_ANGLE_STEP,
                 {{0.09, kThirdRange, 0}, {0.1, nullptr, 0.1}, {180, nullptr, 180}, {180.01, kThirdRange, 0}}),
    AngleSetting("angle accuracy", K_ANGLE_ACCURACY,
                 {{0.09, kThirdRange, 0}, {180, nullptr, 180}, {180.01, kThirdRange, 0}}),
    AngleSetting("accuracy score", K_ANGLE_ACCURACY_SCORE,
                 {{-0.01, kThirdRange, 0}, {0, nullptr, 0}, {100, nullptr, 100}, {100.01, kThirdRange, 0}}),
    AngleSetting("step fraction", K_ANGLE_STEP_FRACTION,
                 {{-0.01, kThirdRange, 0}, {0, nullptr, 0}, {1, nullptr, 1}, {1.01, kThirdRange, 0}}),
    AngleSetting("refine window", K_ANGLE_REFINE_WINDOW, {{-0.01, kThirdList, 0}, {0, nullptr, 0}}),
    SearchParameter("last level", K_PARAM_LAST_LEVEL, {{-1, kBadValue, 0}, {0, nullptr, 0}}),
    SearchParameter("level step", K_PARAM_LEVEL_STEP,
                    {{0, kBadValue, 0}, {1, nullptr, 1}, {2, nullptr, 2}, {3, kBadValue, 0}}),
    SearchParameter("model angle", K_PARAM_MODEL_ANGLE,
                    {{-360.01, kBadValue, 0}, {-360, nullptr, -360}, {360, nullptr, 360}, {360.01, kBadValue, 0}}),
    SearchParameter("margin x", K_PARAM_MARGIN_X,
                    {{-1, nullptr, 75}, {0, nullptr, 75}, {0.4, nullptr, 0}, {101, nullptr, 101}}),
    SearchParameter("margin y", K_PARAM_MARGIN_Y, {{0, nullptr, 75}, {101, nullptr, 101}}),
    SearchParameter("intermediate score", K_PARAM_INTERMEDIATE_SCORE, {{-1, nullptr, -1}, {101, nullptr, 101}}),
    SearchParameter("extra peaks", K_PARAM_EXTRA_PEAKS, {{-1, nullptr, -1}}),
    SearchParameter("peak limit", K_PARAM_PEAK_LIMIT, {{0, nullptr, 0}, {-1, nullptr, -1}}),
    SearchParameter("analysis threshold", K_PARAM_ANALYSIS_THRESHOLD, {{-1, nullptr, -1}, {101, nullptr, 101}}),
};

class SettingRangeTest : public ApiTest {
 protected:
  static constexpr Workpiece kWorkpiece{40, 40};
};

TEST_F(SettingRangeTest, EachEndIsTakenOrRefusedAsTheHeaderSays) {
  for (const Range& range : kRanges) {
    for (const End& end : range.ends) {
      SCOPED_TRACE(testing::Message() << range.setting << " " << end.value);
      const Model model = Teach(kWorkpiece);
      const double before = Ask(model, range.question);
      range.set(model, end.value);
      if (end.refusal != nullptr) {
        EXPECT_TRUE(CallWasRefused(end.refusal));
        EXPECT_EQ(Ask(model, range.question), before);
      } else {
        EXPECT_TRUE(CallSucceeded());
        EXPECT_EQ(Ask(model, range.question), end.read);
      }
    }
  }
}

using Change = std::function<void(KovId)>;

struct Effect {
  const char* name;
  Change change;
  size_t found;  // of the four copies, each of which scores 100
};

// Four copies, two of them side by side, 1.15 widths apart.
class SettingEffectTest : public SettingRangeTest {
 protected:
  std::vector<Occurrence> FindAfter(const Change& change) const {
    const Model model = Teach(kWorkpiece);
    KpatSetNumber(model, std::ssize(poses_));
    change(model);
    EXPECT_TRUE(CallSucceeded());
    KpatPreprocModel(K_NULL, model, K_DEFAULT);
    return Find(scene_, model);
  }

  const std::vector<Pose> poses_ = {{60.5, 60.5}, {160.5, 70.5}, {206.5, 70.5}, {250.5, 170.5}};
  const HostImage scene_ = ToImage(SceneWith(kWorkpiece, poses_));
};

Change Parameter(int64_t parameter, double value) {
  return [=](KovId model) { KpatSetSearchParameter(model, parameter, value); };
}
Change Margins(double percent) {
  return [=](KovId model) {
    KpatSetSearchParameter(model, K_PARAM_MARGIN_X, percent);
    KpatSetSearchParameter(model, K_PARAM_MARGIN_Y, percent);
  };
}

TEST_F(SettingEffectTest, ValuesBeyondWhatASettingMeansDoWhatTheHeaderSays) {
  const std::vector<Effect> effects = {
      {"defaults", [](KovId) {}, 4},
      {"number 0", [](KovId model) { KpatSetNumber(model, 0); }, 4},
      {"number 32768", [](KovId model) { KpatSetNumber(model, 32768); }, 4},
      {"acceptance 100", [](KovId model) { KpatSetAcceptance(model, 100); }, 4},
      {"acceptance 101", [](KovId model) { KpatSetAcceptance(model, 101); }, 0},
      {"peak limit 1", Parameter(K_PARAM_PEAK_LIMIT, 1), 1},
      {"peak limit 0", Parameter(K_PARAM_PEAK_LIMIT, 0), 1},
      {"peak limit -1", Parameter(K_PARAM_PEAK_LIMIT, -1), 1},
      {"peak limit 0, every occurrence",
       [](KovId model) {
         KpatSetNumber(model, K_EVERY);
         KpatSetSearchParameter(model, K_PARAM_PEAK_LIMIT, 0);
       },
       4},
      {"extra peaks -1", Parameter(K_PARAM_EXTRA_PEAKS, -1), 4},
      // Four occurrences hand on 2 x 4 + 3 candidates, less ten.
      {"extra peaks -10", Parameter(K_PARAM_EXTRA_PEAKS, -10), 1},
      {"margins -1", Margins(-1), 4},
      {"margins 101", Margins(101), 4},
      {"margins 120", Margins(120), 3},
      {"intermediate score -1", Parameter(K_PARAM_INTERMEDIATE_SCORE, -1), 4},
      {"intermediate score 101", Parameter(K_PARAM_INTERMEDIATE_SCORE, 101), 0},
      {"window of negative width", [](KovId model) { KpatSetPosition(model, 100, 40, -5, 100); }, 0},
      {"window from x -100", [](KovId model) { KpatSetPosition(model, -100, 0, 170, K_EVERY); }, 1},
  };
  for (const Effect& effect : effects) {
    const std::vector<Occurrence> found = FindAfter(effect.change);
    EXPECT_EQ(found.size(), effect.found) << effect.name;
    for (const Occurrence& occurrence : found) EXPECT_EQ(occurrence.score, 100) << effect.name;
  }
}

TEST_F(SettingEffectTest, ValuesBeyondAnEndActAsTheEnd) {
  const auto every = [](double acceptance) {
    return [=](KovId model) {
      KpatSetNumber(model, K_EVERY);
      KpatSetAcceptance(model, acceptance);
    };
  };
  const auto certainty = [](double score) { return [=](KovId model) { KpatSetCertainty(model, score); }; };
  const std::vector<std::tuple<const char*, Change, Change>> pairs = {
      {"acceptance -1", every(-1), every(0)},
      {"certainty -1", certainty(-1), certainty(0)},
      {"certainty 101", certainty(101), certainty(100)},
      {"thorough 5", Parameter(K_PARAM_THOROUGH, 5), Parameter(K_PARAM_THOROUGH, K_OFF)},
  };
  for (const auto& [name, beyond, end] : pairs) EXPECT_EQ(FindAfter(beyond), FindAfter(end)) << name;
  // Every candidate is reported, down to the weakest.
  EXPECT_GT(FindAfter(every(-1)).size(), poses_.size());
}

TEST_F(SettingEffectTest, AnAnalysisThresholdBeyondAnEndActsAsTheEnd) {
  const auto chosenLevel = [](double threshold) {
    const Model model = Teach(Workpiece{120, 120});
    KpatSetSearchParameter(model, K_PARAM_FIRST_LEVEL, K_LEVEL_FROM_ANALYSIS);
    KpatSetSearchParameter(model, K_PARAM_ANALYSIS_THRESHOLD, threshold);
    return Ask(model, K_INQUIRE_CHOSEN_FIRST_LEVEL);
  };
  EXPECT_GT(chosenLevel(0), chosenLevel(35));
  EXPECT_EQ(chosenLevel(-1), chosenLevel(0));
  EXPECT_EQ(chosenLevel(100), 0);
  EXPECT_EQ(chosenLevel(101), 0);
}

TEST_F(SettingEffectTest, AModelFileKeepsAnAnalysisThresholdOnlyWithinItsRange) {
  for (const auto& [threshold, restored] : {std::pair(-1.0, double{K_DEFAULT}), std::pair(0.0, 0.0),
                                            std::pair(100.0, 100.0), std::pair(101.0, double{K_DEFAULT})}) {
    const Model model = Teach(kWorkpiece);
    KpatSetSearchParameter(model, K_PARAM_ANALYSIS_THRESHOLD, threshold);
    const Model copy = RestoreFromBytes(SaveToBytes(model));
    EXPECT_EQ(Ask(copy, K_PARAM_ANALYSIS_THRESHOLD), restored) << threshold;
  }
}

}  // namespace
}  // namespace kov::test
