// Making results and reading them.

#include "api/dispatch_table.h"
#include "api/frame/invoke.h"
#include "api/result_reading.h"
#include "config/interactive_dialogs.h"
#include "engine/objects/error_reports.h"
#include "engine/objects/pat_object.h"
#include "engine/objects/result_values.h"
#include "results_display/results_window.h"

namespace kov::pat {
namespace {

KovId AllocResultCore(KovId system, int64_t entries) {
  if (!CheckSystemMayAllocate()) return K_NULL;
  EngineHandle handle = kNoEngineHandle;
  const Status status = AllocResultRecord(entries, handle);
  ReportEngineError(status);
  return Failed(status) ? K_NULL : RegisterResultObject(NewResultObject(system, handle));
}

struct AllocResult {
  static constexpr Operation kOperation{L"KpatAllocResult", 0x40098C03, KpatAllocResultUnpack};
  using Params = ParamList<SystemIn, Int64, NewResultOut>;
  static constexpr OptionalMember kOptional = OptionalMember::kCheckSafety | OptionalMember::kReturns;
  using Returns = ReturnedResult;

  static Refusal CheckSafety(KovId, int64_t entries, KovId*) {
    return Require(entries >= 1, L"Invalid number of entries.");
  }
  static KovId Run(KovId system, int64_t entries, KovId* result) {
    return AlsoStore(result, AllocResultCore(system, entries));
  }
};

struct GetNumberCore {
  static constexpr Operation kOperation{L"KpatGetNumber", 0x40088C0B, KpatGetNumberUnpack};
  using Params = ParamList<ResultIn, NumberOut>;
  static constexpr OptionalMember kOptional = OptionalMember::kReturns;
  using Returns = ReturnedNumber;

  static int64_t Run(KovId result, int64_t* count) { return AlsoStore(count, OccurrenceCount(PatObjectOf(result))); }
};

Refusal CheckResultType(const PatObject& result, int64_t type) {
  const bool hasNoAngles = !result.parameters.IsAngleModeOn() && result.angleMarker == K_OFF;
  return FirstRefusal({
      Require(type == K_RESULT_IN_WINDOW || IsPublicResultType(type), kUnsupportedResultTypeText),
      Require(type != K_RESULT_ANGLE || !hasNoAngles, L"No search with angle done using this result."),
  });
}

Refusal CheckHasArray(const double* values) {
  return Require(values != nullptr, L"Queued results are deprecated. Result pointer cannot be K_NULL.");
}

// Its length is only known in the twin, which tells the host.
struct ValueArray : PointerParam<double> {
  static void AddGiven(CallRecord* record, int index, KovId, int64_t type, double* values, int64_t = 0) {
    AddUserArrayParameter(record, index, values, 0, type);
  }
};

struct GetResult {
  static constexpr Operation kOperation{L"KpatGetResult", 0x40088C0C, KpatGetResultUnpack};
  using Params = ParamList<ResultIn, Int32, ValueArray>;
  static constexpr OptionalMember kOptional = OptionalMember::kCheck | OptionalMember::kCheckSafety;

  static Refusal Check(KovId result, int64_t type, double*) { return CheckResultType(PatObjectOf(result), type); }
  static Refusal CheckSafety(KovId, int64_t, double* values) { return CheckHasArray(values); }
  static void Run(KovId result, int64_t type, double* values) {
    GetResultCore(PatObjectOf(result), type, K_UNITS_AS_SET, values);
  }
};

// The form that KpatGetResult is recorded in when the result is to be shown. It only has the arguments checked: the
// window opens after the call, so that the calls it makes count as the application's.
struct RequestResultsWindow {
  static constexpr Operation kOperation = GetResult::kOperation;
  using Params = ParamList<ResultIn, Int32, ValueArray, Int64>;
  static constexpr OptionalMember kOptional = OptionalMember::kCheck | OptionalMember::kAdjust;
  static constexpr int kSwitchIndex = 4;
  static constexpr int64_t kInteractive = 1;

  static bool IsIn(const CallRecord* record) {
    return HostCallParamCount(record) == kSwitchIndex && HostCallGetInt64(record, kSwitchIndex) == kInteractive;
  }
  // The host expects the mark, although there is no slot.
  static void Adjust(CallDescription& description, KovId, int64_t, double*, int64_t) {
    description.countWord |= kHasReturnSlot;
  }
  static Refusal Check(KovId result, int64_t type, double* values, int64_t) {
    return FirstRefusal({Require(values == nullptr, L"Pattern result pointer must be K_NULL with interactive dialogs."),
                         CheckResultType(PatObjectOf(result), type)});
  }
  static void Run(KovId, int64_t, double*, int64_t) {}
};

bool WantsResultsWindow(int64_t type) {
  return type == K_RESULT_IN_WINDOW && !HostInquire(CallItem::kRunsDirectly) && InteractiveDialogsEnabled();
}

void ShowResultsDialogIfAllowed(KovId result) {
  if (!ErrorIsPending()) ContainExceptions([result] { ShowResultsWindow(result); });
}

bool IsResultQueryActive(const CallRecord* record, const double* values) {
  return values != nullptr || HostInquire(record, RecordItem::kWantsResultArraySize) == 1;
}

void AnnounceArraySize(CallRecord* record) {
  const auto [result, type, values] = Frame<GetResult>::Arguments(record);
  if (!IsResultQueryActive(record, values)) return;
  HostControl(record, RecordItem::kResultArraySize, ExpectedResultCount(type, OccurrenceCount(PatObjectOf(result))));
}

// It has no record, and so no twin.
struct GetResultOutputUnits {
  using Params = ParamList<ResultIn, Int32, Int32, PointerParam<double>>;
  static constexpr OptionalMember kOptional = OptionalMember::kCheckSafety;

  static Refusal CheckSafety(KovId, int64_t, int64_t, double* values) { return CheckHasArray(values); }
  static void Run(KovId result, int64_t type, int64_t units, double* values) {
    GetResultCore(PatObjectOf(result), type, units, values);
  }
};

}  // namespace

Operations ResultOperations() { return {AllocResult::kOperation, GetNumberCore::kOperation, GetResult::kOperation}; }

}  // namespace kov::pat

using namespace kov::pat;

KovId KpatAllocResultNoCaching(KovId system, int64_t entries, KovId* result) {
  return AlsoStore(result, Invoke<AllocResult>(system, entries, result));
}
int64_t KpatAllocResultUnpack(KpatCallRecord* record) { return Unpack<AllocResult>(record); }

KovId KpatAllocResult(KovId system, int64_t entries, KovId* result) {
  const KovId id = KpatAllocResultNoCaching(system, entries, result);
  if (id == K_NULL) return K_NULL;
  const kov::CallStateScope stateOfAllocation;
  KpatSetSearchParameter(id, K_PARAM_TARGET_CACHE, K_DEFAULT);
  KpatSetSearchParameter(id, K_PARAM_FORGET_TARGET, K_ON);
  return id;
}

int64_t KpatGetNumber(KovId result, int64_t* count) { return Invoke<GetNumberCore>(result, count); }
int64_t KpatGetNumberUnpack(KpatCallRecord* record) { return Unpack<GetNumberCore>(record); }

void KpatGetResult(KovId result, int64_t type, double* values) {
  if (!WantsResultsWindow(type)) {
    Invoke<GetResult>(result, type, values);
    return;
  }
  Frame<RequestResultsWindow>::RunRecorded(result, type, values, RequestResultsWindow::kInteractive);
  ShowResultsDialogIfAllowed(result);
}
int64_t KpatGetResultUnpack(KpatCallRecord* record) {
  AnnounceArraySize(record);
  return RequestResultsWindow::IsIn(record) ? Unpack<RequestResultsWindow>(record) : Unpack<GetResult>(record);
}

void KpatGetResultOutputUnits(KovId result, int64_t type, int64_t units, double* values) {
  if (HostInquire(kov::CallItem::kRunsDirectly) || HostInquire(kov::CallItem::kAllowsUnrecordedCalls)) {
    Frame<GetResultOutputUnits>::RunDirectly(result, type, units, values);
  }
}
