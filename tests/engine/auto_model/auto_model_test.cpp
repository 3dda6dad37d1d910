/*
 * Runs the automatic choice of a model on pictures drawn so that the right choice is known, and
 * judges it by where the chosen model says it was taken from. Most tests go through one wrapper of
 * the call with default arguments, changing only what they are about, and hand each returned id to
 * an owner that frees it. Beyond the choice itself they cover refused arguments, tiny sizes,
 * allocations made to fail, and the text trace. The trace tests run in a folder of their own,
 * because the trace goes to the current directory.
 */
#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <limits>
#include <numbers>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/objects/exported_calls.h"
#include "support/api_fixture.h"
#include "support/temporary_folder.h"
#include "support/text_file.h"

namespace kov::test {
namespace {

using AutoModelTest = ApiTest;

constexpr char kTooSmall[] = "Source image buffer size too small.";
constexpr char kNotSuitable[] = "Image not suitable for requested operation.";
// Put into id arrays before a call, so that an entry the call wrote can be told from one it left
// alone.
constexpr KovId kStaleId = 12345;

struct Arguments {
  PixelSize size{32, 32};
  PixelPoint radius{K_DEFAULT, K_DEFAULT};
  int64_t mode = K_DEFAULT;
  int64_t type = K_MODEL_CLASSIC;
};

KovId Pick(KovId image, const Arguments& a, KovId* models = nullptr) {
  return KpatAllocAutoModel(K_DEFAULT, image, a.size.width, a.size.height, a.radius.x, a.radius.y, a.type, a.mode,
                            models);
}

Pose PlaceOf(KovId model) {
  return {Ask(model, K_INQUIRE_SOURCE_REFERENCE_X), Ask(model, K_INQUIRE_SOURCE_REFERENCE_Y)};
}

constexpr Workpiece kMark{24, 24, 1, 8};

// The part of the mark's area that lies in the rectangle that the model was taught from.
double ShareOfMark(KovId model, Pose mark) {
  // The overlap of two centred spans, as a share of the mark. A model 32 wide whose centre is 16
  // from that of a mark 24 wide covers (28 - 16) / 24 = 0.5 of it. This holds only while the model
  // is at least as large as the mark, as it is in the cases here.
  const auto shareAlong = [](double distance, double modelSide, double markSide) {
    return std::clamp(((modelSide + markSide) / 2 - std::abs(distance)) / markSide, 0.0, 1.0);
  };
  return shareAlong(PlaceOf(model).x - mark.x, Ask(model, K_INQUIRE_WIDTH), kMark.width) *
         shareAlong(PlaceOf(model).y - mark.y, Ask(model, K_INQUIRE_HEIGHT), kMark.height);
}

// A lattice of equal dots, and one mark like none of them.
Picture LatticeWithMark(PixelSize size, Pose mark) {
  constexpr double kRadiansPerPixel = 2 * std::numbers::pi / 24;
  Picture picture(size.width, size.height);
  for (int64_t y = 0; y < size.height; ++y) {
    for (int64_t x = 0; x < size.width; ++x) {
      // The two waves add up to at most 50 either way, so the dots stay between 78 and 178 and are
      // never clipped. They repeat every 24 pixels, which gives any window without the mark equals
      // elsewhere.
      picture.At(x, y) = std::lround(128 + 25 * (std::sin(x * kRadiansPerPixel) + std::sin(y * kRadiansPerPixel)));
    }
  }
  Place(picture, kMark, mark);
  return picture;
}

TEST_F(AutoModelTest, TakesTheOneMarkInRepeatedTextureAndFindsItself) {
  const Arguments cases[] = {
      {},
      {.size = {27, 40}, .radius = {15, 15}},
      {.size = {64, 48}, .mode = K_PICK_REDUCED},
      {.size = {64, 48}, .radius = {20, K_DEFAULT}, .mode = K_PICK_FULL_SIZE},
  };
  for (const Pose mark : {Pose{180, 60}, Pose{55, 130}}) {
    const HostImage image = ToImage(LatticeWithMark({243, 190}, mark));
    // By reference, since the index in the trace message is the distance of this element from the
    // start of the array.
    for (const Arguments& arguments : cases) {
      SCOPED_TRACE(testing::Message() << "mark at x " << mark.x << ", case " << &arguments - cases);
      KovId stored = K_NULL;
      const Model model(Pick(image, arguments, &stored));
      ASSERT_TRUE(CallSucceeded());
      EXPECT_EQ(stored, model);
      EXPECT_EQ(pat::InquireModelSize(model), arguments.size);
      EXPECT_GT(ShareOfMark(model, mark), 1.0 / 3);

      // Asked for two, it finds only itself. The mark's hard edge makes the peak lopsided, so the pixel is what counts.
      KpatSetNumber(model, 2);
      KpatSetAccuracy(model, K_ACCURACY_FINE);
      KpatPreprocModel(K_NULL, model, K_DEFAULT);
      const std::vector<Occurrence> found = Find(image, model);
      ASSERT_TRUE(AreAt(found, {PlaceOf(model)}, 0.5));
      EXPECT_GT(found[0].score, 99);
    }
  }
}

TEST_F(AutoModelTest, EveryOverscanModelHasItsWholeMargin) {
  const HostImage image = ToImage(Render({163, 140, 1, 8}));
  // Taught at least 50 pixels from every edge, so nothing cuts its margin short. It serves as the
  // measure for the picked models, of which one too close to an edge would come out smaller.
  const Model central = Teach(image, {60, 50, 40, 32}, K_MODEL_OVERSCAN);
  std::vector<KovId> ids(40);
  Pick(image, {{40, 32}, {K_DEFAULT, 3}, K_DEFAULT + K_PICK_SEVERAL + std::ssize(ids), K_MODEL_OVERSCAN}, ids.data());
  // Every id gets its owner before the first assertion, which may leave the test early.
  const std::vector<Model> models(ids.begin(), std::ranges::find(ids, K_NULL));
  ASSERT_TRUE(CallSucceeded());
  ASSERT_GE(models.size(), 8);
  for (const Model& model : models) {
    EXPECT_EQ(Ask(model, K_INQUIRE_WIDTH_WITH_MARGIN), Ask(central, K_INQUIRE_WIDTH_WITH_MARGIN));
    EXPECT_EQ(Ask(model, K_INQUIRE_HEIGHT_WITH_MARGIN), Ask(central, K_INQUIRE_HEIGHT_WITH_MARGIN));
  }
  KpatPreprocModel(K_NULL, models[0], K_DEFAULT);
  EXPECT_TRUE(AreAt(Find(image, models[0]), {PlaceOf(models[0])}, 0.25));
}

TEST_F(AutoModelTest, TwinSpoilsAPatternOnlyWithinReach) {
  const Workpiece twin{20, 20, 1, 8};
  const Workpiece single{20, 20, 2, 8};
  Picture scene(256, 64, 128);
  Place(scene, twin, {40, 32});
  Place(scene, twin, {120, 32});
  Place(scene, single, {200, 32});
  const HostImage image = ToImage(scene);

  // Each id is wrapped in a temporary owner, so its model is freed as soon as its place has been
  // read.
  const auto bestThree = [&](int64_t radiusX) {
    KovId ids[3];
    Pick(image, {.radius = {radiusX, 4}, .mode = K_DEFAULT + K_PICK_SEVERAL + 3}, ids);
    std::vector<double> places;
    for (const KovId id : ids) places.push_back(PlaceOf(Model(id)).x);
    return places;
  };
  // With no radius the twins, 80 pixels apart, are rivals and rule each other out, so all three
  // picks lie at the single part near 200. With a radius of 4 neither twin sees the other, and at
  // least one pick comes from their side.
  EXPECT_GT(std::ranges::min(bestThree(K_DEFAULT)), 170);
  EXPECT_LT(std::ranges::min(bestThree(4)), 150);
}

TEST_F(AutoModelTest, RadiusBecomesTheSearchWindow) {
  const Picture scene = RenderBackground(140, 120);
  const HostImage image = ToImage(scene.Crop(10, 10, 120, 100));
  // Cropped 5 further left and 3 further down, so the same content appears at x + 5 and y - 3.
  // That shift stays within the radius of 6 and 4, and the bounded model must still find its
  // pattern.
  const HostImage moved = ToImage(scene.Crop(5, 13, 120, 100));

  const Model bounded(Pick(image, {.size = {25, 20}, .radius = {6, 4}}));
  const Pose place = PlaceOf(bounded);
  // The window holds the centre and the radius on both sides: 2 * 6 + 1 = 13 columns and 2 * 4 + 1
  // = 9 rows. A fraction in the reference point is cut off before the radius is taken away.
  EXPECT_EQ(pat::InquireSearchWindow(bounded), (PixelRect{Truncate(place.x) - 6, Truncate(place.y) - 4, 13, 9}));
  EXPECT_TRUE(AreAt(Find(moved, bounded), {{place.x + 5, place.y - 3}}, 0.25));

  // A radius of 0 leaves a single position to search, and the model must still be found there.
  const Model fixed(Pick(image, {.size = {25, 20}, .radius = {0, 0}}));
  EXPECT_TRUE(AreAt(Find(image, fixed), {PlaceOf(fixed)}, 0.25));

  const Model unbounded(Pick(image, {.size = {25, 20}}));
  EXPECT_EQ(pat::InquireSearchWindow(unbounded), (PixelRect{0, 0, K_EVERY, K_EVERY}));
}

TEST_F(AutoModelTest, SeveralModelsAreDistinctAndFollowedByNulls) {
  const HostImage image = ToImage(SceneWith({}, {{48, 40}}, {96, 80}));
  constexpr int64_t kWanted = 40;
  // One entry more than is asked for. It must keep its old value, which shows that the call writes
  // no further than the wanted number.
  std::vector<KovId> ids(kWanted + 1, kStaleId);
  const KovId first = Pick(image, {.mode = K_DEFAULT + K_PICK_SEVERAL + kWanted}, ids.data());
  ASSERT_TRUE(CallSucceeded());
  EXPECT_EQ(ids.front(), first);

  const auto end = std::ranges::find(ids, K_NULL);
  const std::vector<Model> models(ids.begin(), end);
  ASSERT_GE(models.size(), 3);
  // With 10 models, the other 30 of the 40 wanted entries must be null.
  EXPECT_EQ(std::count(end, ids.end(), K_NULL), kWanted - std::ssize(models));
  EXPECT_EQ(ids.back(), kStaleId);
  std::set<std::pair<double, double>> places;
  for (const Model& model : models) places.insert({PlaceOf(model).x, PlaceOf(model).y});
  EXPECT_EQ(places.size(), models.size());

  // The fixture would notice any further model.
  const Model withoutArray(Pick(image, {.mode = K_DEFAULT + K_PICK_SEVERAL + kWanted}));
  // A count of 0 is treated as a request for one model, and so is a larger count without an array
  // to receive the ids. Both must give the first of the several.
  const Model countOfZero(Pick(image, {.mode = K_PICK_REDUCED + K_PICK_SEVERAL}));
  for (const KovId model : {withoutArray.Id(), countOfZero.Id()}) {
    EXPECT_EQ(PlaceOf(model).x, PlaceOf(first).x);
    EXPECT_EQ(PlaceOf(model).y, PlaceOf(first).y);
  }
}

TEST_F(AutoModelTest, PassesOverWindowsWithLessDetailThanAverage) {
  Picture scene = Render({192, 64, 1, 8});
  for (int64_t y = 0; y < scene.height; ++y) {
    // Brings the right half down to an eighth of its contrast, between 112 and 143.
    for (int64_t x = 96; x < scene.width; ++x) scene.At(x, y) = 112 + scene.At(x, y) / 8;  // faint, but as unique
  }
  std::vector<KovId> ids(40);
  Pick(ToImage(scene), {.mode = K_DEFAULT + K_PICK_SEVERAL + std::ssize(ids)}, ids.data());
  const std::vector<Model> models(ids.begin(), std::ranges::find(ids, K_NULL));
  ASSERT_GE(models.size(), 3);
  // The windows are 32 wide, so one centred left of 112 = 96 + 16 still reaches into the strong
  // half.
  for (const Model& model : models) EXPECT_LT(PlaceOf(model).x, 112);
}

TEST_F(AutoModelTest, ImageWithoutLastingDetailIsNotSuitable) {
  Picture noise(64, 64);
  // The generator has a fixed seed, so the noise is the same in every run.
  std::ranges::generate(noise.pixels, std::mt19937(1));
  for (const Picture& picture : {Picture(64, 64, 77), noise}) {
    KovId ids[] = {kStaleId, kStaleId};
    EXPECT_EQ(Pick(ToImage(picture), {.mode = K_DEFAULT + K_PICK_SEVERAL + 2}, ids), K_NULL);
    EXPECT_TRUE(CallFailedWith(K_ERROR_OPERATION, kNotSuitable));
    // A search that ends without a model clears all the entries asked for. Refused arguments, by
    // contrast, clear only the first.
    EXPECT_EQ(std::ranges::count(ids, K_NULL), 2);
  }
}

TEST_F(AutoModelTest, RefusesWhatCannotWork) {
  constexpr int64_t kHuge = std::numeric_limits<int64_t>::max();
  constexpr char kBadSize[] = "Invalid model size specified.";
  constexpr char kBadMode[] = "Invalid mode specified.";
  struct Case {
    Arguments arguments;
    const char* checked;
    const char* unchecked;  // null: it is let through
  };
  // The picture is 50 by 50. A window needs its radius free on both sides: 40 + 2 * 5 = 50 exceeds
  // the 48 columns, and 40 + 2 * 6 = 52 the 50 rows. The huge radius must be refused too, although
  // doubling it would overflow. Two negative sides have a positive product, so the area alone
  // can't reveal them. Where size and type are both bad, the size is reported.
  const Case cases[] = {
      {{.size = {40, 20}, .radius = {5, 0}}, kTooSmall, kTooSmall},
      {{.size = {20, 40}, .radius = {0, 6}}, kTooSmall, kTooSmall},
      {{.size = {50, 20}}, kTooSmall, kTooSmall},  // only 48 columns are analysed
      {{.size = {20, 51}}, kTooSmall, kTooSmall},
      {{.size = {50, 20}, .type = K_MODEL_OVERSCAN}, kTooSmall, kTooSmall},
      {{.radius = {kHuge, kHuge}}, kTooSmall, kTooSmall},
      {{.radius = {0, -1}}, "Invalid parameter specified.", "Invalid parameter specified."},
      {{.size = {kHuge, kHuge}}, kBadSize, kTooSmall},
      {{.size = {kHuge, 2}, .type = K_MODEL_OVERSCAN}, kBadSize, kTooSmall},
      {{.size = {-20, -20}}, kBadSize, kBadSize},
      {{.size = {0, 20}}, kBadSize, kBadSize},
      {{.size = {1, 1}}, kBadSize, kBadSize},
      {{.size = {3, 1}, .type = 3}, kBadSize, nullptr},
      {{.mode = 0, .type = 3}, "Invalid model type specified.", nullptr},
      {{.mode = K_PICK_SEVERAL + 1}, kBadMode, nullptr},
      {{.mode = K_PICK_REDUCED + 5}, kBadMode, nullptr},
      {{.mode = -1}, kBadMode, kBadMode},
  };
  const HostImage image = ToImage(RenderBackground(50, 50));
  for (const int64_t checking : {K_ON, K_OFF}) {
    const ArgumentCheckingScope scope(checking);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "checking " << checking << ", case " << &c - cases);
      KovId ids[] = {kStaleId, kStaleId};
      const Model model(Pick(image, c.arguments, ids));
      EXPECT_EQ(ids[0], model);
      EXPECT_EQ(ids[1], kStaleId);
      if (const char* message = checking == K_ON ? c.checked : c.unchecked) {
        EXPECT_TRUE(CallWasRefused(message));
        EXPECT_EQ(model, K_NULL);
      } else {
        // Let through means only that the arguments were not refused. The call may still fail for
        // another reason or give a model, which the owner above then frees.
        EXPECT_NE(KovErrorCode(), K_ERROR_INVALID_PARAMETER);
      }
    }
  }
  Pick(HostImage(HostBufAlloc2d({50, 50}, PixelType::kUint16)), {});
  EXPECT_TRUE(CallWasRefused("Supports only 8 bits unsigned images."));
}

TEST_F(AutoModelTest, TinyImagesAndModelsGiveAModelOrAReason) {
  // The refusal of a bad model size isn't among the accepted outcomes below, so argument checking
  // has to be off. Each combination must give a model, be too small for the image, or find nothing
  // suitable.
  const ArgumentCheckingScope unchecked(K_OFF);
  for (const PixelSize imageSize : {PixelSize{1, 1}, {4, 1}, {4, 2}, {5, 3}, {12, 9}, {39, 35}}) {
    const HostImage image = ToImage(RenderBackground(imageSize.width, imageSize.height));
    for (const PixelSize size : {PixelSize{1, 2}, {2, 2}, {4, 1}, {3, 9}, {12, 7}, {36, 33}}) {
      for (const int64_t radius : {0, 1, K_DEFAULT}) {
        const Model model(Pick(image, {size, {radius, radius}}));
        EXPECT_TRUE(model != K_NULL             ? CallSucceeded()
                    : CallWasRefused(kTooSmall) ? testing::AssertionSuccess()
                                                : CallFailedWith(K_ERROR_OPERATION, kNotSuitable))
            << size.width << " x " << size.height << " in width " << imageSize.width << ", radius " << radius;
      }
    }
  }
}

TEST_F(AutoModelTest, EveryFailedAllocationIsReportedOrOvercome) {
  const HostImage image = ToImage(SceneWith({40, 40, 1, 8}, {{36, 28}}, {72, 56}));
  const Arguments arguments{.size = {36, 36}};
  const Pose expected = PlaceOf(Model(Pick(image, arguments)));

  bool hasFailed = true;
  int modelsDespiteAnError = 0;
  // Round n makes the nth allocation fail. The loop ends with the first round in which nothing
  // failed: if a pick makes 50 allocations, that is round 51, which must give the expected model
  // without an error.
  for (int64_t n = 1; hasFailed; ++n) {
    // Declared first so that it is destroyed last, when the model has been freed and allocations
    // work again.
    const LeakCheck leaks;
    const FailingAllocationScope failure(n);
    const Model model(Pick(image, arguments));
    // Read straight after the pick, before the checks below make calls of their own.
    hasFailed = failure.HasFailed();
    if (KovErrorCode() == K_ERROR_NONE) {
      EXPECT_TRUE(PlaceOf(model).x == expected.x && PlaceOf(model).y == expected.y) << "allocation " << n;
    } else {
      EXPECT_TRUE(hasFailed && KovErrorCode() == K_ERROR_MEMORY) << "allocation " << n << ": " << KovErrorMessage();
      modelsDespiteAnError += model != K_NULL;
    }
  }
  // A memory error doesn't always mean that no model is returned. At least one round must show
  // that combination, so callers can't take the error as proof of a null id.
  EXPECT_GT(modelsDespiteAnError, 0);
}

TEST_F(AutoModelTest, WorkImageIsAllocatedAgainIfTheHostAsksForThat) {
  const HostImage image = ToImage(SceneWith({}, {{48, 40}}, {96, 80}));
  // Counts the rounds that end in an error while one of the first 12 allocations fails. Only a
  // single allocation fails in a round, so a second attempt can succeed. The policy is set back
  // before returning, which leaves the two counts independent of each other and of their order.
  const auto failuresReported = [&](int64_t policy) {
    constexpr int64_t kAllocationsBeforeTheTrials = 12;
    HostAppControl(AppItem::kAllocationPolicy, policy);
    int reported = 0;
    for (int64_t n = 1; n <= kAllocationsBeforeTheTrials; ++n) {
      const FailingAllocationScope failure(n);
      const Model model(Pick(image, {}));
      reported += KovErrorCode() != K_ERROR_NONE;
    }
    HostAppControl(AppItem::kAllocationPolicy, 0);
    return reported;
  };
  EXPECT_LT(failuresReported(kRetryFailedAllocations), failuresReported(0));
}

// A # stands for a digit or a blank.
bool HasForm(std::string_view line, std::string_view form) {
  // Lines of different length never match, so a number that outgrows its field is noticed as well.
  return std::ranges::equal(line, form, [](char c, char f) { return f == '#' ? c == ' ' || std::isdigit(c) : c == f; });
}

class AutoModelTraceTest : public ApiTest {
 protected:
  // The old directory is stored by its member initialiser before this body runs. The destructor's
  // body goes back there before the members are destroyed, so the temporary folder is no longer
  // the current one when it goes.
  AutoModelTraceTest() { std::filesystem::current_path(folder_.Path()); }
  ~AutoModelTraceTest() override { std::filesystem::current_path(previous_); }

  static constexpr char kFile[] = "automode.dbg";

 private:
  std::filesystem::path previous_ = std::filesystem::current_path();
  TemporaryFolder folder_;
};

TEST_F(AutoModelTraceTest, ListsTheWindowsTriedAtFullSize) {
  // Stripes one pixel wide vanish when smoothed, so the windows that reach into them fail.
  Picture scene = SceneWith({120, 120, 1, 16}, {{64, 64}}, {192, 128});
  for (int64_t y = 0; y < scene.height; ++y) {
    // Halving leaves room for the stripes: at most 127 + 127 = 254 fits a pixel. The columns read
    // are 0 to 81, which the loop never changes.
    for (int64_t x = 110; x < scene.width; ++x) scene.At(x, y) = scene.At(x - 110, y) / 2 + (x % 4 < 2 ? 0 : 127);
  }
  const HostImage image = ToImage(scene);
  const Model untraced(Pick(image, {.size = {64, 64}}));
  EXPECT_FALSE(std::filesystem::exists(kFile));

  // The first line read back must be the heading, which shows that a new trace replaces an old one
  // and isn't appended to it.
  WriteTextFile(std::filesystem::absolute(kFile), "an earlier trace\n");
  const Model model(Pick(image, {.size = {64, 64}, .mode = K_DEFAULT + K_PICK_TRACE}));
  std::istringstream trace(ReadTextFile(kFile));
  std::string line;
  std::getline(trace, line);
  EXPECT_EQ(line, std::string(31, ' ') + "Position   Score --- Position   Score --- Delta --- Weighted Score");

  // Both forms repeat the engine's text letter for letter, spelling included. The matching widths
  // also let the parsing below work by position: x starts at character 21, y at 25, and the
  // weighted score fills the last five.
  const auto good = "Good: model position[###,###]: [###,###]: ##### --- [###,###]: ##### --- ##### --- #####";
  const auto bad = "Bad:  model position[###,###]: Score of blured model and original model too low";
  int badLines = 0;
  int bestScore = -1;
  Pose best;
  while (std::getline(trace, line)) {
    if (HasForm(line, bad)) {
      ++badLines;
      continue;
    }
    ASSERT_TRUE(HasForm(line, good)) << line;
    // Starts from -1, so a score of 0 can still be the best, and of equal scores the first listed
    // is kept.
    if (const int score = std::stoi(line.substr(line.size() - 5)); score > bestScore) {
      bestScore = score;
      best = {std::stod(line.substr(21)), std::stod(line.substr(25))};
    }
  }
  EXPECT_GT(badLines, 0);
  EXPECT_NEAR(PlaceOf(model).x, best.x, 2);
  EXPECT_NEAR(PlaceOf(model).y, best.y, 2);
}

TEST_F(AutoModelTraceTest, FileThatCannotBeWrittenIsNoObstacle) {
  // A directory of the same name keeps the trace from being opened for writing, without depending
  // on access rights.
  std::filesystem::create_directory(kFile);
  const HostImage image = ToImage(SceneWith({}, {{48, 40}}, {96, 80}));
  const Model model(Pick(image, {.mode = K_DEFAULT + K_PICK_TRACE}));
  EXPECT_TRUE(CallSucceeded());
  EXPECT_NE(model, K_NULL);
}

}  // namespace
}  // namespace kov::test
