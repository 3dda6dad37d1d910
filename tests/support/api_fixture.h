// What tests need that drive the module through its exports, as an application does.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string_view>
#include <utility>
#include <vector>

#include "kov/kpat.h"
#include "support/host_image.h"
#include "support/host_scopes.h"
#include "support/scene.h"

namespace kov::test {

// Owns an id, and converts to it. Freeing it leaves the thread's error as it is.
template <void (*FreeId)(KovId)>
class OwnedId {
 public:
  OwnedId() = default;
  explicit OwnedId(KovId id) : id_(id) {}
  OwnedId(OwnedId&& other) noexcept : id_(std::exchange(other.id_, K_NULL)) {}
  OwnedId& operator=(OwnedId&& other) noexcept {
    std::swap(id_, other.id_);
    return *this;
  }
  ~OwnedId() {
    const CallStateScope keepsError;
    if (id_ != K_NULL) FreeId(id_);
  }

  operator KovId() const { return id_; }
  KovId Id() const { return id_; }

 private:
  KovId id_ = K_NULL;
};

using Model = OwnedId<KpatFree>;
using Result = OwnedId<KpatFree>;
using GraphicList = OwnedId<KovGraphicListFree>;

// Fails a test that leaks a host object or a block of host memory.
class ApiTest : public ::testing::Test {
  LeakCheck leakCheck_;
};

HostImage ToImage(const Picture& picture);
Picture ToPicture(KovId image);

// A textured background with the workpiece at each of the poses.
Picture SceneWith(const Workpiece& workpiece, const std::vector<Pose>& poses, PixelSize size = {320, 240});

// A model of the upright workpiece, with default settings and not preprocessed. It is cut from the middle of a
// background that is large enough for an overscan model's margin.
Model Teach(const Workpiece& workpiece, int64_t modelType = K_MODEL_CLASSIC);
Model Teach(KovId image, const PixelRect& area, int64_t modelType = K_MODEL_CLASSIC);

Result NewResult(int64_t entries = K_DEFAULT);

struct Occurrence {
  double x = 0;
  double y = 0;
  double score = 0;
  double angle = 0;  // K_OFF after a search at a fixed orientation

  bool operator==(const Occurrence&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Occurrence& occurrence);

// These two read a result without touching the thread's error. Positions are in the result's own units.
std::vector<double> ValuesOf(KovId result, int64_t type);  // one per occurrence
std::vector<Occurrence> OccurrencesOf(KovId result);

// Searches into a new result, and fails the test if the find reports an error.
std::vector<Occurrence> Find(KovId image, KovId model);

// An answer of KpatInquire as a double; the thread's error is not touched.
double Ask(KovId object, int64_t question);

// Whether there is exactly one occurrence within `tolerance` pixels of each pose, and no other.
::testing::AssertionResult AreAt(const std::vector<Occurrence>& occurrences, const std::vector<Pose>& poses,
                                 double tolerance);

// About this thread's last call. The message is given without its title.
::testing::AssertionResult CallSucceeded();
::testing::AssertionResult CallFailedWith(int64_t code, std::string_view message);
inline ::testing::AssertionResult CallWasRefused(std::string_view message) {
  return CallFailedWith(K_ERROR_INVALID_PARAMETER, message);
}

}  // namespace kov::test
