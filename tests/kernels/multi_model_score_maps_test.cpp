/*
 * Compares the multi-model score map kernels, called directly or through
 * ComputeMultiModelScoreMaps, with scores from exact integer sums. A Models object owns one image,
 * three models and a map for each, and hands them out as a job; the kernels write into its maps,
 * which the tests then read back. Direct calls cover each member's rounding, pruning and float
 * state, while calls through the chooser run under feature masks to show which member was picked.
 * BestOf models the modes that merge all models into one map.
 */
#include "kernels/multi_model_score_maps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>

#include "kernels/fixtures.h"
#include "support/host_scopes.h"

namespace kov::pat {
namespace {

using namespace test;
using enum MultiModelMapMode;

// An image and three models: one cut from it, a stranger, and the first again.
class Models {
 public:
  // The image is sized so that each model has columns x rows positions; zero or negative counts
  // make it smaller than the model. A model's own sums come from laying it over itself at (0, 0),
  // and its term is count * squares - sum^2.
  Models(int64_t width, int64_t height, int64_t columns, int64_t rows, const PixelSource& source,
         MapRows mapRows = MapRows::kPadded)
      : image_(width + columns - 1, height + rows - 1, source, 8) {
    for (const PixelSource& pixels : {Shifted(source, 1, 1), Waves(99), Shifted(source, 1, 1)}) {
      const ModelView& model = models_.emplace_back(width, height, pixels).View();
      const ExactSums own = SumsAt(model.pixels, 0, 0, model);
      records_.push_back({model.pixels, own.count, static_cast<double>(own.modelSum),
                          static_cast<double>(own.count * own.modelSquares - own.modelSum * own.modelSum)});
      outputs_.push_back(maps_.emplace_back(image_.View(), model.pixels, mapRows).View());
    }
  }

  // The output records were taken from the maps in the constructor, so a job writes into them even
  // through a const Models. Each run overwrites the last, and results must be read in between.
  MultiModelJob Job() const { return {image_.View(), records_, outputs_}; }
  void ScaleModelTerms(double factor) {
    for (ScoreMapModelRecord& record : records_) record.modelTerm *= factor;
  }
  const TestMap& Map(size_t model) const { return maps_[model]; }

  Scores Exact(size_t model) const {
    return MapOf(image_.View(), models_[model].View(),
                 [](const ExactSums& sums) { return std::lround(ExactScore(sums)); });
  }

  // Left unrounded, so that models whose scores round to the same number can still be ordered.
  long double Quotient(size_t model, int64_t x, int64_t y) const {
    return ExactScore(SumsAt(image_.View(), x, y, models_[model].View()));
  }

 private:
  GuardedImage image_;
  // Deques, because growing them leaves earlier elements in place, and the records and outputs
  // hold views of those elements.
  std::deque<TestModel> models_;
  std::deque<TestMap> maps_;
  std::vector<ScoreMapModelRecord> records_;
  std::vector<ScoreMapOutputRecord> outputs_;
};

struct Member {
  void (*full)(const MultiModelJob&);
  void (*pruned)(const MultiModelJob&);
  ProcessingPathFlags path;
  // Whether the member is also run on models of more than 65536 pixels.
  bool large;
};

// The generic members take a mode as well, so lambdas without captures bring them to the common
// signature.
constexpr Member kMembers[] = {
    {[](const MultiModelJob& job) { MultiModelScoreMapsGenericA(job, kPerModel); },
     [](const MultiModelJob& job) { MultiModelScoreMapsGenericB(job, kPerModel); }, kPlainPath, true},
    {MultiModelScoreMapsSseSmallA, MultiModelScoreMapsSseSmallB, kSsePath, false},
    {MultiModelScoreMapsSseLargeA, MultiModelScoreMapsSseLargeB, kSsePath, true},
    {MultiModelScoreMapsAvx2SmallA, MultiModelScoreMapsAvx2SmallB, kAvx2Path, false},
    {MultiModelScoreMapsAvx2LargeA, MultiModelScoreMapsAvx2LargeB, kAvx2Path, true},
};

// The generic member is expected to score everything even when asked to prune, while the vector
// members prune in groups of their own sizes.
Scores PrunedOn(ProcessingPathFlags path, const Scores& full) {
  return path == kPlainPath ? full : Pruned(full, path == kSsePath ? Pruning::kFours : Pruning::kSixteensThenFours);
}

void ExpectExact(int64_t width, int64_t height, int64_t columns, int64_t rows, const PixelSource& source) {
  const Models models(width, height, columns, rows, source);
  const Scores exact[] = {models.Exact(0), models.Exact(1)};
  for (const Member& member : kMembers) {
    if (!Runs(member.path) || (!member.large && width * height > 65536)) continue;
    SCOPED_TRACE(testing::Message() << "member " << &member - kMembers << ", model " << width << " x " << height);
    member.full(models.Job());
    for (size_t i = 0; i < 2; ++i) ASSERT_EQ(models.Map(i).Read(), exact[i]);
    member.pruned(models.Job());
    for (size_t i = 0; i < 2; ++i) ASSERT_EQ(models.Map(i).Read(), PrunedOn(member.path, exact[i]));
  }
}

TEST(MultiModelScoreMaps, EveryMemberRoundsTheExactScoreAndPrunesItsOwnGroups) {
  // The map widths run from 5 to 53 columns, which leaves varying remainders after groups of 16
  // and of 4.
  for (int64_t width = 1; width <= 40; ++width) ExpectExact(width, 7, 1 + width * 13 % 53, 16, Waves(width));
}

TEST(MultiModelScoreMaps, ExactWhere32BitsRunOut) {
  // 256 x 256 is exactly 65536 pixels, so the small members still run. The 140000 pixels of the
  // next model go to the large ones only; with values of at least 250, their squares sum to over
  // 8.7 billion, beyond 32 bits.
  ExpectExact(256, 256, 17, 2, Noise(1, 250, 6));
  ExpectExact(2, 70000, 7, 2, Noise(2, 250, 6));
}

TEST(MultiModelScoreMaps, WriteNothingForAModelLargerThanTheImage) {
  // The first image is 19 pixels wide, one column too narrow for the model, and the second 16
  // high, four rows too low.
  for (const auto& [columns, rows] : {std::pair{0, 5}, std::pair{20, -3}}) {
    const Models models(20, 20, columns, rows, Noise(1));
    for (const Member& member : kMembers) member.full(models.Job());
    EXPECT_TRUE(models.Map(0).IsUntouched());
  }
}

TEST(MultiModelScoreMaps, VectorMembersIgnoreAndRestoreTheCallersFloatState) {
  // Windows from column 21 on are flat and have no variance, so a member that kept the caller's
  // control word would risk a trap there, and rounding toward zero could shift scores elsewhere.
  // The inexact flag is set beforehand to show that flags are neither cleared nor added.
  const Models models(6, 6, 40, 4, [](int64_t x, int64_t y) { return x > 20 ? 9 : Waves(1)(x, y); });
  constexpr uint32_t kInexactFlag = 0x20;
  constexpr uint32_t kControl = kTrapInvalidAndDivide | kRoundTowardZero | kInexactFlag;
  for (const Member& member : kMembers) {
    if (member.path == kPlainPath || !Runs(member.path)) continue;
    EXPECT_EQ(RunWithFloatControl(kControl, [&] { member.full(models.Job()); }), kControl);
    EXPECT_EQ(models.Map(0).Read(), models.Exact(0));
  }
}

// A model term of 0.9 times its own lifts the score of the model's own place, (1, 1), to 33333. The generic member
// keeps its low 16 bits, which are negative and give 0; the SSE members saturate at 32767, and the AVX2 members stop at
// 30000.
TEST(MultiModelScoreMaps, TheChoiceGoesByFeaturesAndWidths) {
  if (!Runs(kAvx2Path)) GTEST_SKIP();
  const auto overstated = [](ProcessingPathFlags path) {
    return path == kAvx2Path ? 30000 : path == kSsePath ? 32767 : 0;
  };
  // AVX2 needs 16 columns and SSE needs 4. With AVX2 as the only feature, 15 columns fall through
  // to the generic member, because SSE is masked off.
  const struct {
    int64_t features, columns;
    ProcessingPathFlags chosen;
  } cases[] = {{kAllFeatures, 16, kAvx2Path},
               {kAllFeatures, 15, kSsePath},
               {kFeatureAvx2, 15, kPlainPath},
               {kFeatureSse, 16, kSsePath},
               {kAllFeatures, 4, kSsePath},
               {kAllFeatures, 3, kPlainPath},
               {0, 16, kPlainPath}};
  for (const auto& c : cases) {
    const FeatureMaskScope features(c.features);
    Models models(5, 5, c.columns, 60, Waves(1));
    models.ScaleModelTerms(0.9);
    ComputeMultiModelScoreMaps(models.Job(), Evaluation::kFull, kPerModel);
    EXPECT_EQ(models.Map(0).Read()[1][1], overstated(c.chosen)) << "case " << &c - cases;
  }

  // At 66820 pixels the model is above the limit of the small members, so the choice has to go by
  // model size too.
  const Models large(257, 260, 16, 2, Noise(1, 253, 3));
  ComputeMultiModelScoreMaps(large.Job(), Evaluation::kFull, kPerModel);
  EXPECT_EQ(large.Map(0).Read(), large.Exact(0));
}

// One map for each model is all that the vector members write, and there the generic member prunes nothing. Were they
// to prune, a score below a group of zeros would be kept on one processor and lost on another.
TEST(MultiModelScoreMaps, OneMapForEachModelIsScoredInFullOnEveryPath) {
  const Models models(5, 5, 40, 60, Waves(1));
  const Scores exact[] = {models.Exact(0), models.Exact(1)};
  const Scores pruned = PrunedOn(kSsePath, exact[0]);
  bool skipsAScore = false;
  for (size_t y = 0; y < exact[0].size(); ++y) {
    // A skipped position holds 1 in the pruned map. Without one that hides a high score, full and
    // pruned maps could hardly be told apart below.
    for (size_t x = 0; x < exact[0][y].size(); ++x) skipsAScore |= pruned[y][x] == 1 && exact[0][y][x] > 1000;
  }
  ASSERT_TRUE(skipsAScore);
  for (const int64_t mask : {int64_t{0}, kFeatureSse, kAllFeatures}) {
    const FeatureMaskScope features(mask);
    ComputeMultiModelScoreMaps(models.Job(), Evaluation::kPruned, kPerModel);
    for (size_t i = 0; i < 2; ++i) EXPECT_EQ(models.Map(i).Read(), exact[i]) << "features " << mask << ", model " << i;
  }
}

// The third model ties with the first everywhere, and must never be named.
std::pair<Scores, Scores> BestOf(const Models& models, Evaluation evaluation) {
  // Works in place and in row order, so the left and upper neighbours are already final when a
  // position looks at them. A skipped position becomes 1, not 0, and therefore does not make its
  // own neighbours skip.
  Scores best = models.Exact(0);
  Scores index = best;
  for (int64_t y = 0; y < std::ssize(best); ++y) {
    for (int64_t x = 0; x < std::ssize(best[y]); ++x) {
      const bool skipped =
          evaluation == Evaluation::kPruned && ((x > 0 && best[y][x - 1] == 0) || (y > 0 && best[y - 1][x] == 0));
      // The comparison is strict, so a tie, two zero scores included, keeps index 0. Skipped
      // positions get index 0 as well.
      index[y][x] = !skipped && models.Quotient(1, x, y) > models.Quotient(0, x, y);
      // Rounds in float, unlike Exact. Near 20000 floats lie 1/512 apart, so 20000.4995 becomes
      // 20000.5 and ends as 20001, where exact rounding gives 20000.
      best[y][x] = skipped ? 1 : static_cast<int>(static_cast<float>(models.Quotient(index[y][x], x, y)) + 0.5F);
    }
  }
  return {best, index};
}

TEST(MultiModelScoreMaps, BestScoreModesKeepTheFirstOfTheBestModels) {
  for (const Evaluation evaluation : {Evaluation::kFull, Evaluation::kPruned}) {
    const Models models(7, 5, 30, 20, Noise(1));
    const auto [best, index] = BestOf(models, evaluation);

    // An unlisted mode must write nothing. This goes first, and the index mode last, because the
    // checks for untouched maps rely on canaries that earlier runs have left alone.
    ComputeMultiModelScoreMaps(models.Job(), evaluation, static_cast<MultiModelMapMode>(3));
    EXPECT_TRUE(models.Map(0).IsUntouched());

    ComputeMultiModelScoreMaps(models.Job(), evaluation, kBestScore);
    EXPECT_EQ(models.Map(0).Read(), best);
    EXPECT_TRUE(models.Map(1).IsUntouched());

    ComputeMultiModelScoreMaps(models.Job(), evaluation, kBestScoreAndIndex);
    EXPECT_EQ(models.Map(0).Read(), best);
    EXPECT_EQ(models.Map(1).Read(), index);
    EXPECT_TRUE(models.Map(2).IsUntouched());
  }
}

// Every row of the best scores ends in a zero, and in a tight map that zero lies just before the next row.
TEST(MultiModelScoreMaps, BestScoreModesPruneNothingInTheFirstColumnForWantOfALeftNeighbour) {
  const Models models(8, 3, 8, 4, Tent(), MapRows::kTight);
  const Scores full = BestOf(models, Evaluation::kFull).first;
  // These two conditions give the test its force: a kernel that looked left from column 0 would
  // find the zero that ends the row before and write 1 in place of a score.
  ASSERT_EQ(full[0].back(), 0);
  ASSERT_GT(full[0].front(), 0);
  for (const MultiModelMapMode mode : {kBestScore, kBestScoreAndIndex}) {
    ComputeMultiModelScoreMaps(models.Job(), Evaluation::kPruned, mode);
    EXPECT_EQ(models.Map(0).Read(), BestOf(models, Evaluation::kPruned).first);
  }
}

}  // namespace
}  // namespace kov::pat
