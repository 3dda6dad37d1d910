// KpatInquire.

#include <cmath>
#include <limits>
#include <optional>

#include "api/dispatch_table.h"
#include "api/frame/invoke.h"
#include "engine/objects/error_reports.h"
#include "engine/objects/pat_object.h"
#include "engine/objects/record_inquiry.h"
#include "engine/overscan/overscan_adapter.h"

namespace kov::pat {
namespace {

// The host may ask this of any object, and none of ours has the property.
constexpr int64_t kInquireIsFixed = 1016;

// Applications may still ask some questions by their earlier codes.
int64_t MapOldInquireCode(int64_t code) {
  // The data type bits must be gone by now, or no case would match. Later steps compare with
  // current codes only: 104 becomes K_INQUIRE_WINDOW_WIDTH here, and ZeroMeansAllCode then knows
  // it.
  switch (code) {
    case 100:
      return K_INQUIRE_REFERENCE_X;
    case 101:
      return K_INQUIRE_REFERENCE_Y;
    case 102:
      return K_INQUIRE_WINDOW_X;
    case 103:
      return K_INQUIRE_WINDOW_Y;
    case 104:
      return K_INQUIRE_WINDOW_WIDTH;
    case 105:
      return K_INQUIRE_WINDOW_HEIGHT;
    case 106:
      return K_INQUIRE_ACCURACY;
    case 113:
      return K_ANGLE_SWITCH;
    case 200:
      return K_INQUIRE_ACCEPTANCE;
    case 202:
      return K_INQUIRE_CERTAINTY;
    case 1009:
      return K_INQUIRE_NUMBER;
    default:
      return code;
  }
}

// A code that nothing answers is reported, and has no answer.
std::optional<double> StoredAnswer(const PatObject& object, int64_t code) {
  if (code == K_INQUIRE_SYSTEM) return static_cast<double>(object.system);
  if (code == kInquireIsFixed) return 0;
  // The order decides who answers: an object with overscan data takes its overscan questions
  // first, then come the angle parameters, and what is left goes to InquireObject.
  if (object.overscan && IsOverscanQuestion(code)) return InquireOverscanParameter(object, code);
  // For a model the same number is K_ANGLE_REFINE_WINDOW.
  const bool isResultParameter = code == K_PARAM_FORGET_TARGET && IsResult(object.id);
  // For a result the shared number asks about the result itself, so it passes on to InquireObject.
  if (IsAngleQuestion(code) && !isResultParameter) return InquireModelParameter(object, code);

  double answer = 0;
  const Status status = InquireObject(object.Handle(), code, answer);
  ReportEngineError(status);
  if (Failed(status)) return std::nullopt;
  return answer;
}

bool ZeroMeansAllCode(int64_t code) {
  return code == K_INQUIRE_WINDOW_WIDTH || code == K_INQUIRE_WINDOW_HEIGHT || code == K_INQUIRE_NUMBER;
}

// A refused question reads 0.
double WithPublicMarkers(int64_t code, std::optional<double> stored) {
  // A refusal is tested first, so a failed K_INQUIRE_NUMBER reads 0, while a stored 0 for the same
  // code reads K_EVERY.
  if (!stored) return 0;
  if (*stored == 0 && ZeroMeansAllCode(code)) return K_EVERY;
  return *stored == kNotSet ? K_DEFAULT : *stored;
}

// The function value of a double answer. Answers within 2048 of the limits already give the limits.
int64_t SaturateToInt64(double answer) {
  // This is 2^63 - 2048, which a double holds exactly. Doubles just below 2^63 are 1024 apart, so
  // 2^63 - 1024 would fit an int64_t as it is, yet it gives the maximum too.
  constexpr double kNearLimit = 9223372036854773760.0;
  if (answer >= kNearLimit) return std::numeric_limits<int64_t>::max();
  if (answer <= -kNearLimit) return std::numeric_limits<int64_t>::min();
  return Truncate(answer, Overflow::kSaturate);
}

// The destination must have room for a T, which Deliver picks by data type. With a null
// destination the value is still returned.
template <typename T>
T StoreAs(void* destination, T value) {
  if (destination != nullptr) *static_cast<T*>(destination) = value;
  return value;
}

// An integer answer is rounded before it is stored and returned: 2.6 gives 3 in both places.
// Otherwise the double 2.6 is stored, and the function value is cut to 2.
int64_t Deliver(double answer, int64_t dataType, void* destination) {
  switch (dataType) {
    case K_AS_INT32:
      return StoreAs(destination, Truncate<int32_t>(std::round(answer), Overflow::kSaturate));
    case K_AS_INT64:
    case K_AS_ID:
      return StoreAs(destination, Truncate(std::round(answer), Overflow::kSaturate));
    default:
      return SaturateToInt64(StoreAs(destination, answer));
  }
}

struct InquireCore {
  // The element type sits in the question, hence AddGiven. The record and Deliver must agree on
  // it: both know ids, and both treat an extended type as double.
  struct Answer : PointerParam<void> {
    static void AddGiven(CallRecord* record, int index, KovId, int64_t question, void* answer) {
      AddUserArrayParameter(record, index, answer, 1, question, {.allowsIds = true});
    }
  };

  static constexpr Operation kOperation{L"KpatInquire", 0x40088C0D, KpatInquireUnpack};
  using Params = ParamList<ModelOrResultIn, Int32, Answer>;
  static constexpr OptionalMember kOptional = OptionalMember::kReturns;
  using Returns = ReturnedNumber;

  static int64_t Run(KovId object, int64_t question, void* answer) {
    const int64_t code = MapOldInquireCode(question & ~kDataTypeBits);
    return Deliver(WithPublicMarkers(code, StoredAnswer(PatObjectOf(object), code)), question & kDataTypeBits, answer);
  }
};

}  // namespace

Operations InquiryOperations() { return {InquireCore::kOperation}; }

}  // namespace kov::pat

using namespace kov::pat;

int64_t KpatInquire(KovId object, int64_t question, void* answer) {
  return Invoke<InquireCore>(object, question, answer);
}
int64_t KpatInquireUnpack(KpatCallRecord* record) { return Unpack<InquireCore>(record); }
