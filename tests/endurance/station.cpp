/*
 * Renders a sample, a close-up, a mask and a belt with two parts, and takes one matching method
 * through teaching, saving, restoring and finding on them. The steps that allocate, set up, stream
 * or search go through call_, so a test can watch each one and repeat it if it fails. Teach has to
 * come before Find and SaveAndRestore, which both use model_. UndisturbedAnswer gives the
 * occurrences that the tests later compare with exactly.
 */
#include "endurance/station.h"

#include <algorithm>
#include <utility>

#include "support/angle_fixture.h"

namespace kov::test {
namespace {

constexpr Workpiece kPart{40, 40};
constexpr PixelSize kSampleSize{120, 120};
constexpr PixelRect kPartInSample{40, 40, kPart.width, kPart.height};
constexpr PixelRect kBackgroundInSample{0, 80, kPart.width, kPart.height};
// The part covers pixels 40 to 79 both ways, and (40 + 79) / 2 is 59.5.
constexpr Pose kCentreOfSample{59.5, 59.5};

constexpr Workpiece kCloseUp{56, 48};
constexpr PixelSize kPicked{36, 36};

constexpr PixelSize kBeltSize{208, 144};
constexpr Pose kUpright{55.3, 50.6, 0};
constexpr Pose kTurned{145.2, 88.7, 13};

constexpr uint8_t kDontCare = 255;

// Its background is not the belt's, so a model cut from there is never found.
Picture SampleOfPart() {
  Picture sample = RenderBackground(kSampleSize.width, kSampleSize.height, 7);
  Place(sample, CarrierOf(kPart), kCentreOfSample);
  return sample;
}

Picture MaskWithHole() {
  Picture mask(kPart.width, kPart.height);
  // The hole is columns 8 to 23 of rows 8 to 19, well inside the part.
  for (int64_t y = 8; y < 20; ++y) std::fill_n(&mask.At(8, y), 16, kDontCare);
  return mask;
}

}  // namespace

Camera::Camera()
    : sample(ToImage(SampleOfPart())),
      closeUp(ToImage(Render(kCloseUp))),
      mask(ToImage(MaskWithHole())),
      belt(ToImage(SceneWith(CarrierOf(kPart), {kUpright, kTurned}, kBeltSize))) {}

std::ostream& operator<<(std::ostream& out, Method method) {
  // Indexed by the value of the enumerator, so the names must stay in the order of Method.
  constexpr std::array<const char*, kMethods.size()> kNames = {"Classic",   "Masked", "Rotated",  "Angle", "Overscan",
                                                               "Automatic", "Region", "Separate", "Pooled"};
  return out << kNames[static_cast<size_t>(method)];
}

void CallOnce(const Call& call) {
  call();
  EXPECT_TRUE(CallSucceeded());
}

Station::Station(const Camera& camera, Method method, Caller caller)
    : camera_(camera), method_(method), call_(std::move(caller)) {
  call_([&] { result_ = NewResult(); });
  if (method_ == Method::kRegion) {
    // The child spans the whole belt, so positions in it are positions on the belt. It carries the
    // region, and the belt shared by other stations stays without one.
    call_([&] { view_ = OwnedId<KovImageFree>(KovImageChild(camera_.belt, 0, 0, kBeltSize.width, kBeltSize.height)); });
    call_([&] { KovImageSetRegionRectangle(view_, 127, 77, 30, 30, kTurned.angle, K_UNITS_PIXEL); });
  }
  if (method_ == Method::kSeparate || method_ == Method::kPooled) {
    // The rival is cut from bare background of the sample and has no match on the belt. It must
    // not disturb the answer for model_.
    call_([&] { rival_ = test::Teach(camera_.sample, kBackgroundInSample); });
    call_([&] { rivalResult_ = NewResult(); });
  }
}

void Station::Teach() {
  AllocModel();
  if (method_ == Method::kAngle || method_ == Method::kOverscan) SetUpAngleSearch();
  if (method_ == Method::kMasked) call_([&] { KpatSetDontCare(model_, camera_.mask, 0, 0, kDontCare); });
  // Preprocessing comes last, after the angle settings and the mask have been given to the model.
  call_([&] { KpatPreprocModel(K_NULL, model_, K_DEFAULT); });
}

void Station::AllocModel() {
  const int64_t type = method_ == Method::kOverscan ? K_MODEL_OVERSCAN : K_MODEL_CLASSIC;
  if (method_ == Method::kAutomatic) {
    return call_([&] {
      model_ = Model(KpatAllocAutoModel(K_HOST_SYSTEM, camera_.closeUp, kPicked.width, kPicked.height, K_DEFAULT,
                                        K_DEFAULT, type, K_DEFAULT, nullptr));
    });
  }
  call_([&] { model_ = test::Teach(camera_.sample, kPartInSample, type); });
  if (method_ == Method::kRotated) {
    // The upright model moves to a local, which keeps it alive for a repeated call and frees it
    // once model_ holds the turned one.
    const Model upright = std::move(model_);
    call_([&] {
      model_ = Model(KpatAllocRotatedModel(K_HOST_SYSTEM, upright, kTurned.angle, K_DEFAULT, type, nullptr));
    });
  }
}

void Station::SetUpAngleSearch() {
  // The turned part lies at 13 degrees, inside the range of 15 but between the steps 7.5 and 15,
  // so the search has to refine the angle. The number 2 below asks for both parts.
  const std::pair<int64_t, double> settings[] = {{K_ANGLE_SWITCH, K_ON},
                                                 {K_ANGLE_RANGE_ABOVE, 15},
                                                 {K_ANGLE_STEP, 7.5},
                                                 {K_ANGLE_ACCURACY, 1},
                                                 {K_ANGLE_INTERPOLATION, K_INTERPOLATE_BILINEAR}};
  for (const auto& setting : settings) call_([&] { KpatSetAngle(model_, setting.first, setting.second); });
  call_([&] { KpatSetNumber(model_, 2); });
  call_([&] { KpatSetCertainty(model_, 100); });
}

void Station::SaveAndRestore() {
  // Serves both ways: the model to be measured and saved, then the place where the restored one
  // arrives.
  KovId id = model_;
  int64_t size = 0;
  const auto stream = [&](void* block, int64_t operation) {
    KpatStreamA(block, K_HOST_SYSTEM, operation, K_STREAM_MEMORY, K_DEFAULT, K_DEFAULT, &id, &size);
  };
  call_([&] { stream(nullptr, K_INQUIRE_SIZE_BYTE); });
  std::vector<uint8_t> block(size);
  call_([&] { stream(block.data(), K_STREAM_SAVE); });
  call_([&] {
    // Reset inside the call, so that a repeated restore starts from K_NULL too. The old model is
    // replaced only after the stream call returns.
    id = K_NULL;
    stream(block.data(), K_STREAM_RESTORE);
    model_ = Model(id);
  });
}

std::vector<Occurrence> Station::Find() {
  call_([&] { Search(); });
  return OccurrencesOf(result_);
}

void Station::Search() {
  // Models and results pair up by index. Find reads result_ alone, whichever method is used.
  const KovId models[] = {model_, rival_};
  const KovId results[] = {result_, rivalResult_};
  switch (method_) {
    case Method::kSeparate:
      return KpatFindMultipleModel(camera_.belt, models, results, 2, K_FIND_SEPARATE);
    case Method::kPooled:
      return KpatFindMultipleModel(camera_.belt, models, results, 2, K_FIND_POOLED);
    case Method::kRegion:
      return KpatFindModel(view_, model_, result_);
    default:
      return KpatFindModel(camera_.belt, model_, result_);
  }
}

::testing::AssertionResult Station::IsRight(const std::vector<Occurrence>& found) const {
  constexpr PoseTolerance kTolerance{.pixels = 0.5, .degrees = 1};
  switch (method_) {
    case Method::kAngle:
    case Method::kOverscan:
      return AreAtPoses(found, {kUpright, kTurned}, kTolerance);
    case Method::kRotated:
    case Method::kRegion:
      return AreAt(found, {kTurned}, kTolerance.pixels);
    case Method::kAutomatic:
      // The library chooses where in the close-up the model lies, so the expected position is the
      // model's own reference point, carried over to the upright part.
      return AreAt(found,
                   {PoseOfPoint(kCloseUp, kUpright, Ask(model_, K_INQUIRE_SOURCE_REFERENCE_X),
                                Ask(model_, K_INQUIRE_SOURCE_REFERENCE_Y))},
                   kTolerance.pixels);
    default:
      // These models are taught upright without an angle search, so the part turned by 13 degrees
      // must not be among the answers.
      return AreAt(found, {kUpright}, kTolerance.pixels);
  }
}

std::vector<Occurrence> UndisturbedAnswer(const Camera& camera, Method method) {
  Station station(camera, method);
  station.Teach();
  std::vector<Occurrence> found = station.Find();
  // A wrong answer fails the test here but is still returned.
  EXPECT_TRUE(station.IsRight(found)) << method;
  return found;
}

}  // namespace kov::test
