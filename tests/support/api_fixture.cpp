/*
 * Turns workpieces into scenes, models and search results, and judges what a search found. Scenes
 * are rendered as pictures and converted to host images, from which models are cut. The outcome of
 * a call is read from the thread's error, so the helpers that only read a result or a setting hold
 * a CallStateScope to keep that error for the test.
 */
#include "support/api_fixture.h"

#include <algorithm>
#include <cmath>

namespace kov::test {

HostImage ToImage(const Picture& picture) { return {picture.width, picture.height, picture.pixels}; }

Picture ToPicture(KovId image) {
  Picture picture(ImageWidth(image), ImageHeight(image));
  HostBufGet(image, picture.pixels.data(), picture.pixels.size());
  return picture;
}

Picture SceneWith(const Workpiece& workpiece, const std::vector<Pose>& poses, PixelSize size) {
  Picture scene = RenderBackground(size.width, size.height);
  for (const Pose& pose : poses) Place(scene, workpiece, pose);
  return scene;
}

Model Teach(const Workpiece& workpiece, int64_t modelType) {
  // For a 40 x 30 workpiece the margin is 40 / 2 + 8 = 28 and the scene 96 x 86. Its centre (47.5,
  // 42.5) is also the middle of the area cut out, which covers pixels 28 to 67 across and 28 to 57
  // down. A centre without the - 1 would put the workpiece half a pixel off that area.
  const int64_t margin = std::max(workpiece.width, workpiece.height) / 2 + 8;
  const PixelSize size{workpiece.width + 2 * margin, workpiece.height + 2 * margin};
  const Pose centre{static_cast<double>(size.width - 1) / 2, static_cast<double>(size.height - 1) / 2};
  return Teach(ToImage(SceneWith(workpiece, {centre}, size)), {margin, margin, workpiece.width, workpiece.height},
               modelType);
}

Model Teach(KovId image, const PixelRect& area, int64_t modelType) {
  return Model(KpatAllocModel(K_HOST_SYSTEM, image, area.x, area.y, area.width, area.height, modelType, nullptr));
}

Result NewResult(int64_t entries) { return Result(KpatAllocResult(K_HOST_SYSTEM, entries, nullptr)); }

// GoogleTest's PrintToString uses this operator, so failure messages show readable occurrences.
std::ostream& operator<<(std::ostream& out, const Occurrence& occurrence) {
  return out << "(" << occurrence.x << ", " << occurrence.y << ") score " << occurrence.score << " angle "
             << occurrence.angle;
}

std::vector<double> ValuesOf(KovId result, int64_t type) {
  const CallStateScope keepsError;
  // The call below fills in one value per occurrence, so the count sets the buffer's size. A
  // negative count is taken as 0 and gives an empty vector.
  std::vector<double> values(std::max<int64_t>(KpatGetNumber(result, nullptr), 0));
  // This form is never checked, so it also gives the angles of a search that had none.
  if (!values.empty()) KpatGetResultOutputUnits(result, type, K_UNITS_AS_SET, values.data());
  return values;
}

std::vector<Occurrence> OccurrencesOf(KovId result) {
  const std::vector<double> xs = ValuesOf(result, K_RESULT_X);
  const std::vector<double> ys = ValuesOf(result, K_RESULT_Y);
  const std::vector<double> scores = ValuesOf(result, K_RESULT_SCORE);
  const std::vector<double> angles = ValuesOf(result, K_RESULT_ANGLE);
  std::vector<Occurrence> occurrences(xs.size());
  // The four lists are matched by index, so the result must not change between the reads.
  for (size_t i = 0; i < xs.size(); ++i) occurrences[i] = {xs[i], ys[i], scores[i], angles[i]};
  return occurrences;
}

// The model is used as it stands: the caller sets it up and preprocesses it. A failed find is
// recorded but does not stop the test, and whatever the result holds is still returned.
std::vector<Occurrence> Find(KovId image, KovId model) {
  const Result result = NewResult();
  KpatFindModel(image, model, result);
  EXPECT_TRUE(CallSucceeded());
  return OccurrencesOf(result);
}

double Ask(KovId object, int64_t question) {
  const CallStateScope keepsError;
  double answer = 0;
  KpatInquire(object, question, &answer);
  // Checked while the scope is still open, so this sees the inquiry's own error and not the
  // earlier one that is kept for the test.
  EXPECT_TRUE(CallSucceeded()) << "question " << question;
  return answer;
}

::testing::AssertionResult AreAt(const std::vector<Occurrence>& occurrences, const std::vector<Pose>& poses,
                                 double tolerance) {
  // The distance is measured straight, not per axis: with a tolerance of 0.25, an offset of (0.2,
  // 0.2) is 0.283 away and fails.
  const auto isFoundOnce = [&](const Pose& pose) {
    return 1 == std::count_if(occurrences.begin(), occurrences.end(), [&](const Occurrence& occurrence) {
             return std::hypot(occurrence.x - pose.x, occurrence.y - pose.y) <= tolerance;
           });
  };
  // Both conditions are needed. Equal sizes rule out a stray occurrence far from every pose, and
  // the count of one rules out two occurrences at one pose while another has none. Two empty lists
  // match.
  if (occurrences.size() == poses.size() && std::all_of(poses.begin(), poses.end(), isFoundOnce)) {
    return ::testing::AssertionSuccess();
  }
  auto failure = ::testing::AssertionFailure() << "expected";
  for (const Pose& pose : poses) failure << " (" << pose.x << ", " << pose.y << ")";
  return failure << ", found " << ::testing::PrintToString(occurrences);
}

::testing::AssertionResult CallSucceeded() {
  if (KovErrorCode() == K_ERROR_NONE) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the call reported " << KovErrorCode() << ": " << KovErrorMessage();
}

::testing::AssertionResult CallFailedWith(int64_t code, std::string_view message) {
  // Only the end is compared, because the host's message starts with a title. An empty `message`
  // therefore matches any text, and the code alone decides.
  if (KovErrorCode() == code && std::string_view(KovErrorMessage()).ends_with(message)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "expected " << code << ": " << message << "\n     got " << KovErrorCode()
                                       << ": " << KovErrorMessage();
}

}  // namespace kov::test
