// A small application for the endurance tests: one camera picture, and a station for each way of finding a part in it.
#pragma once

#include <array>
#include <functional>
#include <ostream>
#include <vector>

#include "support/api_fixture.h"

namespace kov::test {

// The images that all stations share. The belt shows the part twice, upright and turned.
struct Camera {
  Camera();

  HostImage sample;
  HostImage closeUp;  // the part and little else, for picking a model automatically
  HostImage mask;
  HostImage belt;
};

enum class Method { kClassic, kMasked, kRotated, kAngle, kOverscan, kAutomatic, kRegion, kSeparate, kPooled };

inline constexpr std::array kMethods = {Method::kClassic, Method::kMasked,   Method::kRotated,
                                        Method::kAngle,   Method::kOverscan, Method::kAutomatic,
                                        Method::kRegion,  Method::kSeparate, Method::kPooled};

std::ostream& operator<<(std::ostream& out, Method method);

// A station makes each call of the library through its Caller, which decides what to do about an error.
using Call = std::function<void()>;
using Caller = std::function<void(const Call&)>;

// The usual Caller: an error fails the test.
void CallOnce(const Call& call);

class Station {
 public:
  Station(const Camera& camera, Method method, Caller caller = CallOnce);

  // Each of these two frees the model that the station had.
  void Teach();
  void SaveAndRestore();

  std::vector<Occurrence> Find();

  // Whether these are the parts that the station is there to find, by where they were drawn.
  ::testing::AssertionResult IsRight(const std::vector<Occurrence>& found) const;

 private:
  void AllocModel();
  void SetUpAngleSearch();
  void Search();

  const Camera& camera_;
  Method method_;
  Caller call_;
  OwnedId<KovImageFree> view_;  // the belt, with a region of the station's own
  Model model_;
  Model rival_;  // of the background, for the searches of several models
  Result result_;
  Result rivalResult_;
};

// What a new station finds when nothing disturbs it. Fails the test unless that is right.
std::vector<Occurrence> UndisturbedAnswer(const Camera& camera, Method method);

}  // namespace kov::test
