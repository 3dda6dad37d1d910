/*
 * Runs whole searches and checks positions, scores, errors and the use of shared objects. The
 * fixture renders a scene with one pattern placed twice and another placed once, and teaches a
 * preprocessed model for each that asks for every occurrence. Tests compare finds with the known
 * poses within a tolerance, and with each other exactly wherever two ways of searching must agree.
 * Further tests count a model's uses while errors are being reported, search one image from
 * several threads, and look for tiny models at the very edges of noise images.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "api/find_core.h"
#include "api/frame/call_record_frame.h"
#include "api/roads.h"
#include "engine/objects/pat_object.h"
#include "support/api_fixture.h"
#include "support/guarded_buffer.h"

namespace kov::test {
namespace {

class FindTest : public ApiTest {
 protected:
  static Picture Scene() {
    Picture scene = SceneWith(kFirst, {kFirstPoses.begin(), kFirstPoses.end()});
    Place(scene, kSecond, kSecondPose);
    return scene;
  }

  // Asking for every occurrence lets a test notice surplus finds as well as missing ones. The
  // settings come before the preprocessing, which is done here without a typical image.
  static Model TeachForEvery(const Workpiece& workpiece) {
    Model model = Teach(workpiece);
    KpatSetNumber(model, K_EVERY);
    KpatSetAccuracy(model, K_ACCURACY_FINE);
    KpatPreprocModel(K_NULL, model, K_DEFAULT);
    return model;
  }

  void FindSeveral(const std::vector<KovId>& models, const std::vector<KovId>& results, int64_t mode) const {
    KpatFindMultipleModel(image_, models.data(), results.data(), std::ssize(models), mode);
    EXPECT_TRUE(CallSucceeded());
  }

  static constexpr Workpiece kFirst{48, 40, 1};
  static constexpr Workpiece kSecond{48, 40, 2};
  static constexpr std::array<Pose, 2> kFirstPoses = {{{60.25, 50.5}, {240.75, 170.1}}};
  static constexpr Pose kSecondPose{150.4, 120.8};

  const Picture scene_ = Scene();
  const HostImage image_ = ToImage(scene_);
  const Model first_ = TeachForEvery(kFirst);
  const Model second_ = TeachForEvery(kSecond);
};

TEST_F(FindTest, ChildAndWrappedImagesGiveWhatACopyGives) {
  const Picture crop = scene_.Crop(13, 7, 280, 200);
  const std::vector<Occurrence> expected = Find(ToImage(crop), first_);
  // The crop starts at (13, 7), so the first pose (60.25, 50.5) moves to (47.25, 43.5). Only this
  // comparison has a tolerance; the child and the wrapped image must give exactly the same numbers
  // as the copy.
  EXPECT_TRUE(AreAt(expected, {{47.25, 43.5}, {227.75, 163.1}}, 0.1));
  EXPECT_EQ(Find(image_.Child({13, 7, 280, 200}), first_), expected);

  const GuardedBuffer memory(crop.pixels.size());
  std::copy(crop.pixels.begin(), crop.pixels.end(), memory.Data());
  // The pitch equals the width, so the rows follow each other without padding and the last pixel
  // is the last byte copied.
  EXPECT_EQ(Find(HostImage(KovImageWrap(memory.Data(), 280, 200, 280)), first_), expected);
}

TEST_F(FindTest, OnlyAResultToldToRememberMissesAnUnannouncedChange) {
  Picture frame = scene_;
  const HostImage camera(KovImageWrap(frame.pixels.data(), frame.width, frame.height, frame.width));
  const Result usual = NewResult();
  const Result remembering = NewResult();
  // With forgetting switched off, this result may reuse what it kept of the image until the host
  // is told of a change.
  KpatSetSearchParameter(remembering, K_PARAM_FORGET_TARGET, K_OFF);
  const auto findInto = [&](KovId result) {
    KpatFindModel(camera, first_, result);
    return OccurrencesOf(result);
  };
  EXPECT_EQ(findInto(usual), findInto(remembering));

  const Pose moved{170, 60};
  // The pixels are overwritten in place because the image wraps this very memory. Nothing tells
  // the host about it, which is the situation under test.
  std::ranges::copy(SceneWith(kFirst, {moved}).pixels, frame.pixels.begin());
  EXPECT_TRUE(AreAt(findInto(usual), {moved}, 0.1));
  EXPECT_FALSE(AreAt(findInto(remembering), {moved}, 0.1));
  // Once the change is announced, the remembering result has to search the new pixels too.
  KovImageChanged(camera);
  EXPECT_EQ(findInto(remembering), findInto(usual));
}

TEST_F(FindTest, ScrambledDontCarePixelsChangeNothing) {
  Picture pattern = Render(kFirst);
  Picture scrambled = pattern;
  Picture mask(pattern.width, pattern.height);
  for (int64_t y = 9; y < 22; ++y) {
    for (int64_t x = 5; x < 20; ++x) {
      mask.At(x, y) = 1;
      // Only pixels under the mask are altered, so both versions differ solely where the model is
      // told not to care.
      scrambled.At(x, y) = static_cast<uint8_t>(x * 97 + y * 61);
    }
  }
  const auto findMasked = [&](const Picture& pixels) {
    const Model model = Teach(ToImage(pixels), {0, 0, pixels.width, pixels.height});
    KpatSetNumber(model, 2);
    KpatSetDontCare(model, ToImage(mask), 0, 0, 1);
    KpatPreprocModel(K_NULL, model, K_DEFAULT);
    return Find(image_, model);
  };
  const std::vector<Occurrence> expected = findMasked(pattern);
  EXPECT_TRUE(AreAt(expected, {kFirstPoses[0], kFirstPoses[1]}, 0.5));
  // Exact equality, scores included, shows that the masked pixels play no part in the teaching,
  // the preprocessing or the search.
  EXPECT_EQ(findMasked(scrambled), expected);
}

TEST_F(FindTest, SeparateModeEqualsOneFindPerModel) {
  // The window covers 131 to 170 across and 101 to 140 down, around the second pattern at (150.4,
  // 120.8). It belongs to one model only and must not narrow the search for the other.
  KpatSetPosition(second_, 131, 101, 40, 40);
  const Result a = NewResult();
  const Result b = NewResult();
  // The default mode has to behave like the separate one, where the result at each place in the
  // array belongs to the model at the same place.
  for (const int64_t mode : {K_FIND_SEPARATE, K_DEFAULT}) {
    FindSeveral({second_, first_}, {a, b}, mode);
    EXPECT_TRUE(AreAt(OccurrencesOf(a), {kSecondPose}, 0.1));
    EXPECT_EQ(OccurrencesOf(a), Find(image_, second_));
    EXPECT_EQ(OccurrencesOf(b), Find(image_, first_));
  }
}

TEST_F(FindTest, PooledModeTellsWhichModelWasFound) {
  const Result result = NewResult();
  FindSeveral({second_, first_}, {result}, K_FIND_POOLED);
  const std::vector<Occurrence> found = OccurrencesOf(result);
  ASSERT_TRUE(AreAt(found, {kFirstPoses[0], kFirstPoses[1], kSecondPose}, 0.1));
  const std::vector<double> indexes = ValuesOf(result, K_RESULT_MODEL_INDEX);
  // The index is the place in the array of models passed in, so the second pattern, listed first,
  // has index 0 and the first pattern index 1.
  for (size_t i = 0; i < found.size(); ++i) EXPECT_EQ(indexes[i], AreAt({found[i]}, {kSecondPose}, 1) ? 0 : 1);

  // A search for a single model in the same result replaces the pooled one, and asking for indexes
  // must then be refused instead of returning old ones.
  KpatFindModel(image_, first_, result);
  std::array<double, 2> values{};
  KpatGetResult(result, K_RESULT_MODEL_INDEX, values.data());
  EXPECT_TRUE(CallWasRefused("No search with index done using this result."));
}

TEST_F(FindTest, NoModelsOrAnUnknownModeSearchNothing) {
  const Result result = NewResult();
  const KovId models[] = {first_};
  const KovId results[] = {result};
  OnEveryRoad([&](Road road) {
    for (const int64_t count : {0, -3}) {
      // With a count of zero or below, the arrays are not needed, so null pointers are accepted.
      KpatFindMultipleModel(image_, nullptr, nullptr, count, K_FIND_SEPARATE);
      EXPECT_TRUE(CallSucceeded());
      KpatFindMultipleModel(image_, nullptr, results, count, K_FIND_POOLED);
      EXPECT_TRUE(CallSucceeded());
    }
    KpatFindMultipleModel(image_, models, results, 1, 2);
    // Only the checked road refuses the unknown mode. On each road the count stays at -1, which
    // shows that the result was not filled by a search.
    EXPECT_EQ(CallSucceeded(), road != Road::kChecked);
    EXPECT_EQ(KpatGetNumber(result, nullptr), -1);
  });
}

TEST_F(FindTest, ResultThatIsTooSmallForEveryOccurrenceIsFilledAndReported) {
  // There is room for one occurrence while the scene holds two. The call reports an error but
  // still leaves the first of them in the result.
  const Result result = NewResult(1);
  KpatFindModel(image_, first_, result);
  EXPECT_TRUE(CallWasRefused("Invalid parameter specified."));
  EXPECT_EQ(OccurrencesOf(result), std::vector{Find(image_, first_).at(0)});
}

TEST_F(FindTest, HostLearnsWhichKernelsServedTheSearch) {
  const auto pathWith = [&](uint64_t mask) {
    const FeatureMaskScope features(static_cast<int64_t>(mask));
    Find(image_, first_);
    return HostAppInquire(AppItem::kKernelPath);
  };
  EXPECT_EQ(pathWith(0), kHostSystemType);
  // The expected path holds only on a processor that has these instructions, so the check is
  // skipped elsewhere; the one with an empty mask above runs on every machine.
  if (__builtin_cpu_supports("sse4.1")) {
    EXPECT_EQ(pathWith(kFeatureSse), 26);
  }
  if (__builtin_cpu_supports("avx2")) {
    EXPECT_EQ(pathWith(kAllFeatures), 74);
  }
}

// Outside any call a report reaches the error callback at once, which can then see whether the model is in use.
class UseCountsAtReports {
 public:
  // The callback keeps a pointer to this object. That is why the class cannot be copied and why
  // its destructor must take the callback away again.
  explicit UseCountsAtReports(KovId model) : model_(model) { KovSetErrorCallback(&Hear, this); }
  ~UseCountsAtReports() { KovSetErrorCallback(nullptr, nullptr); }
  UseCountsAtReports(const UseCountsAtReports&) = delete;
  UseCountsAtReports& operator=(const UseCountsAtReports&) = delete;

  const std::vector<int>& Counts() const { return counts_; }

 private:
  static void Hear(int64_t, const char*, void* self) {
    auto& reports = *static_cast<UseCountsAtReports*>(self);
    reports.counts_.push_back(pat::PatObjectOf(reports.model_).Model().useCount);
  }

  KovId model_;
  std::vector<int> counts_;
};

// As the host would, but outside any call.
void PreprocessThroughTheTwin(KovId model) {
  // The record is filled by hand, with parameters numbered from 1 in the order of the call's
  // arguments, and handed straight to the twin. Going through the public function would make this
  // a call, and reports would no longer arrive at once.
  const pat::CallRecordFrame frame({.twin = KpatPreprocModelUnpack});
  HostCallAddId(frame.Record(), 1, K_NULL, {ObjectType::kImage});
  HostCallAddId(frame.Record(), 2, model, {ObjectType::kModel});
  HostCallAddInt32(frame.Record(), 3, K_DEFAULT);
  KpatPreprocModelUnpack(frame.Record());
}

TEST_F(FindTest, ModelsStayInUseUntilTheModelsBesideThemAreSearchedAndTheirSearchesPrepared) {
  const Model angled = TeachForEvery(kFirst);
  KpatSetAngle(angled, K_ANGLE_SWITCH, K_ON);
  KpatSetAngle(angled, K_ANGLE_RANGE_BELOW, 10);
  const Model overscan = Teach(image_, {100, 80, 40, 30}, K_MODEL_OVERSCAN);
  const Result first = NewResult();
  const Result second = NewResult();
  const std::array<KovId, 2> models = {first_, second_};
  const std::array<KovId, 2> results = {first, second};
  // The first case watches a model while another is searched beside it. The other two watch a
  // model with an angle range and an overscan model while they are prepared.
  const std::pair<KovId, std::function<void()>> cases[] = {
      {first_, [&] { pat::FindMultipleModelCore(image_, models, results, pat::FindMode::kSeparate); }},
      {angled, [&] { PreprocessThroughTheTwin(angled); }},
      {overscan, [&] { PreprocessThroughTheTwin(overscan); }},
  };
  for (const auto& [model, work] : cases) {
    const UseCountsAtReports reports(model);
    {
      // The first that the host makes lies within the searches or their preparation.
      const FailingAllocationScope failing(1);
      work();
    }
    // Without a report the loop below would check nothing and the test would pass for no reason.
    ASSERT_FALSE(reports.Counts().empty());
    // A count of 0 would mean that the model was released too early, a higher one that it was
    // taken more than once.
    for (const int count : reports.Counts()) EXPECT_EQ(count, 1);
  }
}

TEST_F(FindTest, ThreadsWithObjectsOfTheirOwnShareOneImage) {
  const std::vector<Occurrence> expected = Find(image_, first_);
  // The region is set after the expected finds and before the threads start, so no thread sees the
  // image change, and the region must not alter the results.
  KovImageSetRegionRectangle(image_, 0, 0, 319, 239, 0, K_UNITS_PIXEL);
  std::array<std::thread, 4> threads;
  for (std::thread& thread : threads) {
    thread = std::thread([&] {
      // Each round teaches and preprocesses a model of its own, so these steps run side by side as
      // well; only the image is shared.
      for (int round = 0; round < 3; ++round) EXPECT_EQ(Find(image_, TeachForEvery(kFirst)), expected);
    });
  }
  for (std::thread& thread : threads) thread.join();
}

// Random pixels, the same on every run.
Picture Noise(int64_t width, int64_t height) {
  // The standard fixes this generator's sequence, so the raw numbers are used without a
  // distribution, whose output may differ between libraries.
  std::mt19937 generator(7);
  Picture picture(width, height);
  for (uint8_t& pixel : picture.pixels) pixel = static_cast<uint8_t>(generator() >> 24);
  return picture;
}

// A model under 5 pixels on a side is searched at full size only, where it may lie nearer than 2 pixels to an edge.
using SmallModelTest = ApiTest;

// The image's own pixels under `place` make the model, which must then be found there. A pattern of a few pixels may
// well come again elsewhere in noise, so the search asks for every occurrence.
::testing::AssertionResult IsFoundWhereItWasTaught(KovId image, const PixelRect& place) {
  constexpr double kExactScore = 99.9;
  const Model model = Teach(image, place);
  KpatSetNumber(model, K_EVERY);
  KpatSetAcceptance(model, kExactScore);
  KpatPreprocModel(K_NULL, model, K_DEFAULT);
  const std::vector<Occurrence> found = Find(image, model);
  // An occurrence is reported at the model's centre: a place 4 wide starting at 0 covers pixels 0
  // to 3 and has its centre at 1.5.
  const Pose pose = {static_cast<double>(place.x) + static_cast<double>(place.width - 1) / 2,
                     static_cast<double>(place.y) + static_cast<double>(place.height - 1) / 2};
  const auto isThere = [&](const Occurrence& one) {
    return std::hypot(one.x - pose.x, one.y - pose.y) < 0.5 && one.score >= kExactScore;
  };
  // Exactly one occurrence must lie there. None means a miss, and two mean that the same place was
  // reported twice.
  if (std::ranges::count_if(found, isThere) == 1) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << place.width << " x " << place.height << " at (" << place.x << ", " << place.y
                                       << ") found " << ::testing::PrintToString(found);
}

TEST_F(SmallModelTest, IsFoundFlushWithEachEdgeAndOnePixelIn) {
  constexpr int64_t kSide = 64;
  const HostImage image = ToImage(Noise(kSide, kSide));
  for (int64_t width = 2; width <= 9; ++width) {
    for (int64_t height = 2; height <= 9; ++height) {
      for (const int64_t inset : {0, 1}) {
        // With a width of 2 and no inset this is 62, so the model covers columns 62 and 63 and
        // touches the edge; an inset of 1 leaves one column free.
        const int64_t right = kSide - width - inset;
        const int64_t bottom = kSide - height - inset;
        for (const PixelPoint corner : {PixelPoint{inset, 20}, {right, 30}, {25, inset}, {35, bottom}}) {
          EXPECT_TRUE(IsFoundWhereItWasTaught(image, {corner.x, corner.y, width, height}));
        }
      }
    }
  }
}

TEST_F(SmallModelTest, IsFoundInAnImageOfItsOwnSizeOrAPixelLarger) {
  for (const int64_t small : {2, 3, 4, 5}) {
    for (const int64_t other : {2, 4, 9, 40}) {
      for (const PixelSize size : {PixelSize{small, other}, {other, small}}) {
        const HostImage image = ToImage(Noise(size.width, size.height));
        // The model is the whole image, which leaves a single position to search.
        EXPECT_TRUE(IsFoundWhereItWasTaught(image, {0, 0, size.width, size.height}));
      }
    }
  }
  const HostImage image = ToImage(Noise(5, 2));
  // One spare pixel each way gives two columns and two rows of positions; the model is taught at
  // the first corner and then at the opposite one.
  EXPECT_TRUE(IsFoundWhereItWasTaught(image, {0, 0, 4, 1}));
  EXPECT_TRUE(IsFoundWhereItWasTaught(image, {1, 1, 4, 1}));
}

}  // namespace
}  // namespace kov::test
