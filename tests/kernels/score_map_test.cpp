/*
 * Checks the score-map drivers against their formula, evaluated one position at a time in scalar
 * code. A Member pairs a full and a pruned driver with the arithmetic, rounding, limit and pruning
 * pattern that the expectation must imitate. A Scene supplies an image and a model cut from it,
 * Computed runs a driver on them, and Expected, passed through Pruned where needed, gives the map
 * to compare with. The tests after the parameterized ones address a row kernel, the chooser and
 * the rescoring of runs directly.
 */
#include "kernels/score_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "kernels/fixtures.h"
#include "kernels/simd/row_kernels.h"
#include "support/host_scopes.h"

namespace kov::pat {
namespace {

using namespace test;

using Driver = bool (*)(const ScoreMapJob&, Status&);
// The arithmetic also settles the width of the window sums: 4 bytes an element for kFloat and 8
// for kDouble. Models whose sums outgrow 32 bits are therefore tried on the kDouble members alone.
enum Arithmetic { kFloat, kDouble };
enum Conversion { kTruncates, kRounds };

struct Member {
  Driver full;
  Driver pruned;
  ProcessingPathFlags path;
  Arithmetic arithmetic;
  Conversion conversion;
  Pruning pruning;
  // Cap on the quotient before it becomes a score. Only kWideSse overrides it, so a quotient of
  // 30303 stays 30303 there and becomes 30000 in the other members.
  int limit = 30000;
};

constexpr Member kWideAvx2{ComputeScoreMapWideAvx2,    ComputeScoreMapWidePrunedAvx2, kAvx2Path, kDouble, kRounds,
                           Pruning::kSixteensThenFours};
constexpr Member kNarrowAvx2{ComputeScoreMapNarrowAvx2,  ComputeScoreMapNarrowPrunedAvx2, kAvx2Path, kFloat, kRounds,
                             Pruning::kSixteensThenFours};
constexpr Member kWideSse{
    ComputeScoreMapWideSse, ComputeScoreMapWidePrunedSse, kSsePath, kDouble, kRounds, Pruning::kFoursInsideRow, 32767};
constexpr Member kNarrowSse{ComputeScoreMapNarrowSse, ComputeScoreMapNarrowPrunedSse, kSsePath, kFloat, kTruncates,
                            Pruning::kFours};
constexpr Member kPlain{ComputeScoreMapC, ComputeScoreMapPrunedC, kPlainPath, kDouble,
                        kTruncates,       Pruning::kNeighbours};

// How far past the last pixel of an image the members may read.
constexpr int64_t kSlack = 8;

// Accepts sums below 2^32, as the cast drops higher bits. A sum below 2^31 is converted directly;
// 4294967295 becomes -1 first, and -1 + 2^32 then rounds to 4294967296.
float ToFloat(int64_t sum) {
  const auto asSigned = static_cast<int32_t>(sum);
  return static_cast<float>(asSigned) + (asSigned < 0 ? 4294967296.0F : 0.0F);
}

// The formula as a member evaluates it. Fusing changes nothing while all products are exact in a double.
template <typename Real>
int Transcription(const Member& member, Real s1, Real s2, Real s12, const ModelConstants& model) {
  const auto n = static_cast<Real>(model.pixelCount);
  const Real numerator = n * s12 - s1 * static_cast<Real>(model.sum);
  const Real quotient = numerator * numerator / ((n * s2 - s1 * s1) * static_cast<Real>(model.k));
  // Negated so that NaN, which fails each comparison, gives 0 as well. A flat window has no
  // variance and would divide by zero. The upper bound keeps the value within int, so a quotient
  // of 3e13 scores 0 and not the limit.
  if (!(numerator > 0 && quotient > 0 && quotient < 2147483648.0)) return 0;
  return static_cast<int>(
      std::min<Real>(member.conversion == kRounds ? std::nearbyint(quotient) : quotient, member.limit));
}

// Both branches start from exact integer sums. The kFloat branch sends them through ToFloat,
// because the double rounding there is part of the result that those members must reproduce.
Scores Expected(const Member& member, const ImageView& image, const ModelView& model) {
  return MapOf(image, model, [&](const ExactSums& sums) {
    return member.arithmetic == kFloat
               ? Transcription(member, ToFloat(sums.s1), ToFloat(sums.s2), ToFloat(sums.s12), model.step1)
               : Transcription<double>(member, sums.s1, sums.s2, sums.s12, model.step1);
  });
}

// Runs a driver on a fresh map. The returned bool says whether the driver took the job and the
// status says how it went, so the two are checked separately. Without sums from the caller,
// recompute has nothing to act on.
Scores Computed(Driver driver, const ImageView& image, const ModelView& model, WindowSums* sums = nullptr,
                bool recompute = true) {
  TestMap map(image, model.pixels);
  Status status = Status::kOk;
  EXPECT_TRUE(driver({image, model, map.View(), sums, recompute}, status));
  EXPECT_EQ(status, Status::kOk);
  return map.Read();
}

// A model cut from its image at (1, 1).
struct Scene {
  // The image has room for exactly columns x rows placements: 9 model pixels and 30 columns need 9
  // + 30 - 1 = 38 pixels. Shifting the source by (1, 1) makes position (1, 1) of the map the
  // perfect match.
  Scene(int64_t modelWidth, int64_t modelHeight, int64_t columns, int64_t rows, const PixelSource& source)
      : guarded(modelWidth + columns - 1, modelHeight + rows - 1, source, kSlack),
        taught(modelWidth, modelHeight, Shifted(source, 1, 1)) {}

  GuardedImage guarded;
  TestModel taught;
  // The views must stay below guarded and taught: members are initialized in the order of
  // declaration, and these initializers call View() on both.
  ImageView image = guarded.View();
  ModelView model = taught.View();
};

// Runs each test once per member and skips those whose instruction set the processor lacks. With
// one worker the map is a single band, which is what Pruned assumes unless it is given other band
// starts.
class ScoreMapMember : public testing::TestWithParam<Member> {
 protected:
  void SetUp() override {
    if (!Runs(member.path)) GTEST_SKIP();
  }

  void ExpectAsTranscribed(const Scene& scene) const {
    EXPECT_EQ(Computed(member.full, scene.image, scene.model), Expected(member, scene.image, scene.model))
        << "model " << scene.model.pixels.width << " x " << scene.model.pixels.height;
  }

  const Member& member = GetParam();
  const WorkerCountScope oneWorker{1};
};

INSTANTIATE_TEST_SUITE_P(Each, ScoreMapMember, testing::Values(kWideAvx2, kNarrowAvx2, kWideSse, kNarrowSse, kPlain));

TEST_P(ScoreMapMember, FollowsItsFormulaBitForBitAtEveryWidth) {
  // The 67 widths meet 67 different column counts: 11 shares no factor with 67, so 5 + width * 11
  // % 67 takes each value from 5 to 71 once. Width 4, for example, gets 5 + 44 = 49 columns. This
  // covers the remainders that vector loops leave, for the model and for the map.
  for (int64_t width = 4; width <= 70; ++width) {
    ExpectAsTranscribed(Scene(width, 1 + width % 6, 5 + width * 11 % 67, 3, Waves(width)));
    ExpectAsTranscribed(Scene(width, 9, 5 + width % 9, 2, Noise(width, 200, 2)));  // floats cancel here
  }
}

TEST_P(ScoreMapMember, FollowsItsFormulaWhere32BitsRunOut) {
  ExpectAsTranscribed(Scene(369, 179, 21, 2, Noise(1, 200, 56)));  // 66051 pixels, sums above 2^31
  // At 255 a pixel, 66051 pixels give a sum of squares of 66051 * 65025 = 4294966275, just below
  // 2^32. One pixel more could overflow the 32-bit sums of the kFloat members, so the larger
  // models are for kDouble.
  if (member.arithmetic == kFloat) return;
  ExpectAsTranscribed(Scene(401, 400, 21, 2, Noise(2, 200, 56)));
  ExpectAsTranscribed(Scene(70001, 3, 5, 2, Noise(3, 200, 56)));
  ExpectAsTranscribed(Scene(4, 70001, 5, 2, Noise(4, 200, 56)));
}

TEST_P(ScoreMapMember, IsWithinOneOfTheExactScore) {
  const Scene scene(16, 12, 40, 20, Waves(1));
  const Scores map = Computed(member.full, scene.image, scene.model);
  for (int64_t i = 0; i < 40 * 20; ++i) {
    const auto exact = static_cast<double>(ExactScore(SumsAt(scene.image, i % 40, i / 40, scene.model)));
    // Converting to an integer can cost up to one unit, by truncation in some members; the float
    // members get another half for the error of their arithmetic.
    ASSERT_NEAR(map[i / 40][i % 40], exact, member.arithmetic == kDouble ? 1 : 1.5);
  }
  // The perfect match may come out a little below 30000, and a truncating member then stores
  // 29999.
  EXPECT_GE(map[1][1], 29999);
}

TEST_P(ScoreMapMember, LimitsQuotientsThatAreTooLarge) {
  Scene scene(8, 8, 20, 3, Waves(1));
  for (const double factor : {0.99, 0.5, 1e-9}) {
    // Scales the untouched constant from taught, so the factors do not accumulate. A perfect match
    // near 30000 grows to about 30303, 60000 and 3e13: the first exceeds every limit but that of
    // kWideSse, the second exceeds all of them, and the third passes 2^31 and scores 0.
    scene.model.step1.k = scene.taught.View().step1.k * factor;
    ExpectAsTranscribed(scene);
  }
}

TEST_P(ScoreMapMember, PrunesItsOwnGroups) {
  for (int64_t columns = 4; columns <= 70; ++columns) {
    const Scene scene(9, 6, columns, 40, Waves(columns));
    const Scores full = Expected(member, scene.image, scene.model);
    // Without this, a scene in which nothing is pruned would let a pruned driver that prunes
    // nothing pass.
    ASSERT_NE(Pruned(full, member.pruning), full);
    ASSERT_EQ(Computed(member.pruned, scene.image, scene.model), Pruned(full, member.pruning)) << columns << " columns";
  }
}

// Every row of the map ends in a zero, and in a tight map that zero lies just before the next row.
TEST_P(ScoreMapMember, PrunesNothingInTheFirstColumnForWantOfALeftNeighbour) {
  // The map has 15 - 8 + 1 = 8 columns and 6 - 3 + 1 = 4 rows. A driver that looked to the left of
  // column 0 would find the zero that ends the previous row and could skip positions that must be
  // scored.
  const GuardedImage image(15, 6, Tent(), kSlack);
  const TestModel model(8, 3, Tent());
  TestMap map(image.View(), model.View().pixels, MapRows::kTight);
  Status status = Status::kOk;
  ASSERT_TRUE(member.pruned({image.View(), model.View(), map.View()}, status));
  const Scores full = Expected(member, image.View(), model.View());
  // These two assertions secure the premise: a zero at the end of the row, and a score at its
  // start that would be lost if that zero counted as a neighbour.
  ASSERT_EQ(full[0].back(), 0);
  ASSERT_GT(full[0].front(), 0);
  EXPECT_EQ(map.Read(), Pruned(full, member.pruning));
}

TEST_P(ScoreMapMember, ThreadsBeginEachBandWithAFullRow) {
  // Nothing correlates, so the rows of a band alternate between scored zeros and skipped ones.
  const GuardedImage image(30, 24, Flat(9), kSlack);
  const TestModel model(6, 6, Noise(1));
  const WorkerCountScope workers(4);
  // A view rows + 5 high leaves exactly that many positions for a model 6 high. The expected map
  // is all zeros, pruned anew from each band start, so a band that begins elsewhere changes which
  // rows are skipped.
  const auto expectBands = [&](int64_t rows, const std::vector<size_t>& starts) {
    const ImageView view = image.View().Window(0, 0, 30, rows + 5);
    EXPECT_EQ(Computed(member.pruned, view, model.View()),
              Pruned(Scores(rows, std::vector<int>(25)), member.pruning, starts))
        << rows << " rows";
  };
  expectBands(15, {0});
  // With four workers and 15 rows the AVX2 members take 4, 4, 4 and 3 rows. The others take 15 / 4
  // = 3 each and leave the remaining 6 to the last band.
  const bool even = member.path == kAvx2Path;
  const std::vector<size_t> fifteenRows = even ? std::vector<size_t>{0, 4, 8, 12} : std::vector<size_t>{0, 3, 6, 9};
  // Positions times model pixels, 13500. The map is split only if this exceeds the threshold:
  // 13500 keeps one band and 13499 gives four.
  const int64_t work = 15 * 25 * 6 * 6;
  for (const int64_t threshold : {work, work - 1}) {
    const ThresholdScope scope(threshold);
    expectBands(15, threshold < work ? fifteenRows : std::vector<size_t>{0});
  }

  const SplitEverythingScope split;
  expectBands(15, fifteenRows);
  expectBands(19, even ? std::vector<size_t>{0, 5, 10, 15} : std::vector<size_t>{0, 4, 8, 12});
  // Short maps differ too: the AVX2 members make two bands of 7 rows and one of 2, while the
  // others go down to single rows and use no more bands than there are rows.
  expectBands(7, even ? std::vector<size_t>{0, 4} : std::vector<size_t>{0, 1, 2, 3});
  expectBands(2, even ? std::vector<size_t>{0} : std::vector<size_t>{0, 1});
  ExpectAsTranscribed(Scene(9, 6, 37, 23, Waves(1)));
}

TEST_P(ScoreMapMember, TrustsGivenSumsOnlyWhenTheyAreValidAndOfItsWidth) {
  const Scene scene(8, 8, 21, 5, Waves(1));
  const Scores expected = Expected(member, scene.image, scene.model);
  const int64_t ownSize = member.arithmetic == kFloat ? 4 : 8;
  WindowSums sums;
  Status status = Status::kOk;
  AllocWindowSums(sums, 21, 5, status);

  (ownSize == 4 ? WindowSums64C : WindowSums32C)(scene.image, 8, 8, sums);
  // The sums were just filled in the width that this member does not use. Although recompute is
  // false, it has to replace them, and the next check sees the element size changed to its own.
  EXPECT_EQ(Computed(member.full, scene.image, scene.model, &sums, false), expected);
  EXPECT_EQ(sums.sums.ElementSize(), ownSize);

  // The sums now have the right width, so clearing the squares must spoil the scores. That proves
  // the member read what it was given; with recompute set, the same damage does no harm.
  sums.squares.FillBytes(0);
  EXPECT_NE(Computed(member.full, scene.image, scene.model, &sums, false), expected);
  EXPECT_EQ(Computed(member.full, scene.image, scene.model, &sums, true), expected);

  // Gives the squares half the element size of the sums, 16 or 32 bits. The pair no longer fits
  // together, so the member must compute both again.
  AllocWorkImage(sums.squares, 21, 5, ownSize * 8 / 2, status);
  EXPECT_EQ(Computed(member.full, scene.image, scene.model, &sums, false), expected);
}

TEST_P(ScoreMapMember, ClearsTheMapWhenThereIsNoMemoryForTheSums) {
  const Scene scene(8, 8, 21, 5, Waves(1));
  for (const int64_t failing : {1, 2}) {
    // Declared before the map and thus destroyed after it, so the map's own memory is gone by
    // then.
    const LeakCheck leaks;
    TestMap map(scene.image, scene.model.pixels);
    Status status = Status::kOk;
    HostFailAllocation(failing);
    // A driver that runs out of memory still returns true: it took the job, and a false would send
    // the chooser on to another member. The error travels in the status, with the map zeroed.
    EXPECT_TRUE(member.full({scene.image, scene.model, map.View()}, status));
    EXPECT_EQ(status, Status::kNoMemory);
    EXPECT_EQ(map.Read(), Scores(5, std::vector<int>(21)));
  }
}

// Also on workers, which must not take over the caller's control register.
TEST_P(ScoreMapMember, ScoresFlatWindowsWithoutTrappingAndRestoresTheMasks) {
  const GuardedImage image(30, 12, Flat(200), kSlack);
  const TestModel model(6, 6, Noise(1));
  const WorkerCountScope workers(4);
  const SplitEverythingScope split;
  TestMap map(image.View(), model.View().pixels);
  Status status = Status::kOk;
  constexpr uint32_t kInexactFlag = 0x20;
  constexpr uint32_t kControl = kTrapInvalidAndDivide | kRoundTowardZero;
  // The masks and the rounding mode must come back as they were, while the inexact flag set
  // beforehand must be gone.
  EXPECT_EQ(RunWithFloatControl(kControl | kInexactFlag,
                                [&] {
                                  member.full({image.View(), model.View(), map.View()}, status);
                                }),
            kControl);
  EXPECT_EQ(map.Read(), Scores(7, std::vector<int>(25)));
}

// The caller's thread rounds to nearest as the workers do, so the number of workers changes no score.
TEST_P(ScoreMapMember, ScoresAlikeOnAnyNumberOfWorkersWhateverTheCallersRoundingMode) {
  const Scene scene(12, 12, 60, 30, Waves(1));
  // Taken before the rounding mode changes, since std::nearbyint in Transcription follows the mode
  // of the thread it runs on.
  const Scores expected = Expected(member, scene.image, scene.model);
  const SplitEverythingScope split;
  for (const uint32_t rounding : {kRoundTowardZero, kRoundUp, kRoundDown}) {
    for (const int64_t workers : {1, 4}) {
      const WorkerCountScope workerCount(workers);
      Scores map;
      EXPECT_EQ(RunWithFloatControl(kDefaultFloatControl | rounding,
                                    [&] { map = Computed(member.full, scene.image, scene.model); }),
                kDefaultFloatControl | rounding);
      // Counting the differences keeps a failure message to one number instead of two whole maps.
      int64_t differences = 0;
      for (size_t y = 0; y < expected.size(); ++y) {
        for (size_t x = 0; x < expected[y].size(); ++x) differences += map[y][x] != expected[y][x];
      }
      EXPECT_EQ(differences, 0) << "rounding " << rounding << ", " << workers << " workers";
    }
  }
}

TEST_P(ScoreMapMember, DoesNothingOnAStatusThatHoldsAFailure) {
  const Scene scene(8, 8, 21, 5, Waves(1));
  TestMap map(scene.image, scene.model.pixels);
  Status status = Status::kOk;
  WindowSums sums;
  AllocWindowSums(sums, 21, 5, status);
  sums.sums.FillBytes(7);
  for (WindowSums* given : {static_cast<WindowSums*>(nullptr), &sums}) {
    const ScoreMapJob job{scene.image, scene.model, map.View(), given};
    status = Status::kInvalidParameter;
    EXPECT_FALSE(member.full(job, status));
    EXPECT_FALSE(member.pruned(job, status));
    ComputeScoreMap(job, member.path, Evaluation::kFull, status);
    EXPECT_EQ(status, Status::kInvalidParameter);
  }
  EXPECT_TRUE(map.IsUntouched());
  // Reads the last of the 21 x 5 elements, which still holds the fill byte if no driver recomputed
  // the sums.
  EXPECT_EQ(sums.sums.As<uint32_t>().At(20, 4), 0x07070707U);
}

// A sum with its top bit set converts as a signed number, to which 2^32 is then added: it is rounded twice, where a
// direct conversion would round once. Here the numerator becomes 2^31 - 2147483520 = 128, and not 384.
TEST(ScoreMap, NarrowMembersConvertLargeSumsThroughSignedNumbers) {
  constexpr int64_t kPositions = 12;  // a vector of 8 and one of 4 in the AVX2 member
  std::vector<uint32_t> s1(16, 1);
  std::vector<uint32_t> s2(16, 2);
  // This is 2^31 + 129. As a signed number it is -2147483519, which rounds to -2147483520; adding
  // 2^32 gives 2^31 + 128, halfway between two floats, and the tie goes to the even one, 2^31.
  std::vector<uint32_t> s12(16, 2147483777);
  // With these sums n * s2 - s1 * s1 is 1 * 2 - 1 * 1 = 1, so the denominator is k alone and the
  // score 16384 / 8 = 2048.
  const ModelConstants model{.pixelCount = 1, .sum = 2147483520, .k = 8};
  for (const ProcessingPathFlags path : {kSsePath, kAvx2Path}) {
    if (!Runs(path)) continue;
    std::vector<uint16_t> scores(16);
    (path == kSsePath ? kSse2RowKernels : kAvx2RowKernels)
        .score32InFloat({s1.data(), s2.data(), s12.data(), scores.data(), kPositions}, model);
    scores.resize(kPositions);
    EXPECT_EQ(scores, std::vector<uint16_t>(kPositions, 128 * 128 / 8));
  }
}

TEST(ScoreMap, VectorMembersDeclineWhatIsTooNarrowAndTheChooserMovesOn) {
  if (!Runs(kAvx2Path)) GTEST_SKIP();
  const WorkerCountScope oneWorker(1);
  const ProcessingPathFlags both = kSsePath | kAvx2Path;
  // The members under declining must refuse the job, and chosen is the one whose scores the
  // chooser must deliver under flags. The last three rows straddle the limit of 32-bit sums: 369 x
  // 179 is 66051 pixels, 369 x 180 is 66420 and needs a wide member.
  const struct {
    int64_t modelWidth, modelHeight, columns;
    ProcessingPathFlags flags;
    std::vector<Member> declining;
    Member chosen;
  } cases[] = {
      {3, 9, 30, both, {kWideAvx2, kNarrowAvx2, kWideSse, kNarrowSse}, kPlain},
      {4, 9, 3, both, {kWideAvx2, kNarrowAvx2, kWideSse}, kNarrowSse},
      {4, 9, 4, both, {kWideAvx2, kNarrowAvx2}, kNarrowSse},
      {8, 9, 1, both, {kWideSse}, kNarrowAvx2},
      {9, 9, 30, kSsePath, {}, kNarrowSse},
      {9, 9, 30, kPlainPath, {}, kPlain},
      {369, 179, 5, kAvx2Path, {}, kNarrowAvx2},
      {369, 180, 5, kAvx2Path, {}, kWideAvx2},
      {369, 180, 5, kSsePath, {}, kWideSse},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    const Scene scene(c.modelWidth, c.modelHeight, c.columns, 16, Waves(1));
    TestMap map(scene.image, scene.model.pixels);
    const ScoreMapJob job{scene.image, scene.model, map.View()};
    Status status = Status::kOk;
    for (const Member& member : c.declining) EXPECT_FALSE(member.full(job, status) || member.pruned(job, status));
    EXPECT_TRUE(map.IsUntouched());

    // Uses the same job and status as the refusals above. Had one of them left a failure in the
    // status, the chooser would write nothing and the map would not match.
    ComputeScoreMap(job, c.flags, Evaluation::kPruned, status);
    EXPECT_EQ(map.Read(), Pruned(Expected(c.chosen, scene.image, scene.model), c.chosen.pruning));
  }
}

// Going back for positions that pruning skipped: the runs get the scores that the member which scored the map gives
// them, from the sums that it left, and nothing beyond their rows. Without such sums there is nothing to go back with.
TEST(ScoreMap, ScoresRunsAgainAsTheMemberThatScoredTheMap) {
  if (!Runs(kAvx2Path)) GTEST_SKIP();
  const WorkerCountScope oneWorker(1);
  const ProcessingPathFlags both = kSsePath | kAvx2Path;
  const struct {
    int64_t modelWidth, modelHeight, columns;
    ProcessingPathFlags flags;
    Member chosen;
  } cases[] = {
      {9, 9, 30, both, kNarrowAvx2},  {4, 9, 4, both, kNarrowSse},         {9, 9, 30, kSsePath, kNarrowSse},
      {9, 9, 30, kPlainPath, kPlain}, {369, 180, 5, kAvx2Path, kWideAvx2}, {369, 180, 7, kSsePath, kWideSse},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    const Scene scene(c.modelWidth, c.modelHeight, c.columns, 6, Waves(1));
    const Scores expected = Expected(c.chosen, scene.image, scene.model);
    TestMap map(scene.image, scene.model.pixels);
    WindowSums sums;
    Status status = Status::kOk;
    AllocWindowSums(sums, c.columns, 6, status);
    const ScoreMapJob job{scene.image, scene.model, map.View(), &sums};
    ComputeScoreMap(job, c.flags, Evaluation::kPruned, status);

    const int64_t end = c.columns;
    // Each run is a row, a first column and an end column that is not included. They cover one
    // position at either edge and in the middle, part of a row and a full row; {1, 1, 4} needs the
    // 4 columns that the narrowest case has.
    const MapRun runs[] = {{0, 0, 1},  {1, 1, 4}, {2, end - 1, end}, {3, 0, end}, {4, end / 2, end / 2 + 1},
                           {5, 2, end}};
    // A separate map, so that the scores read back come from the rescoring and not from the pruned
    // pass before it.
    TestMap rescored(scene.image, scene.model.pixels);
    ASSERT_TRUE(RescoreScoreMapRuns(job, c.flags, runs, rescored.View()));
    const Scores scores = rescored.Read();
    for (const MapRun& run : runs) {
      for (int64_t x = run.first; x < run.end; ++x)
        EXPECT_EQ(scores[run.y][x], expected[run.y][x]) << x << ", " << run.y;
    }

    TestMap untouched(scene.image, scene.model.pixels);
    EXPECT_FALSE(RescoreScoreMapRuns({scene.image, scene.model, map.View()}, c.flags, runs, untouched.View()));
    EXPECT_TRUE(untouched.IsUntouched());
  }
}

}  // namespace
}  // namespace kov::pat
