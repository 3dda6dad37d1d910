// The frame that every export runs through, derived from a description of its operation:
//
//   struct SetSpeed {
//     static constexpr Operation kOperation{L"KpatSetSpeed", 0x40008C1C, KpatSetSpeedUnpack};
//     using Params = ParamList<ModelInOut, Int32>;
//     static void Run(KovId model, int64_t speed);
//   };
//   void KpatSetSpeed(KovId model, int64_t speed) { Invoke<SetSpeed>(model, speed); }
//   int64_t KpatSetSpeedUnpack(KpatCallRecord* record) { return Unpack<SetSpeed>(record); }
//
// The two functions stand in the global namespace: inside another, the library would not export them.
// A description may also have, with the arguments of Run, the members below, and lists those that it has in kOptional:
//
//   Check        refuses what the interface does not allow; runs in the twin, while argument checking is on
//   CheckSafety  refuses what Run could not survive; always runs, after Check
//   Adjust       takes the CallDescription first, to make the opcode or the flags depend on the arguments
//   Returns      the kind of return slot, if Run gives a value; a refused call returns 0
//
//     static constexpr OptionalMember kOptional = OptionalMember::kCheck;  // or OptionalMember::kNone
//
// An application's call is recorded: export, record, host, twin, Run. A call that the module makes on itself is
// direct: export, Run. On both roads every id parameter is live and of its kind by the time a check or Run sees it.
#pragma once

#include <cstdint>
#include <exception>
#include <tuple>
#include <utility>

#include "api/frame/call_record_frame.h"
#include "api/frame/operation.h"
#include "api/frame/params.h"
#include "api/frame/refusal.h"
#include "foundation/memory/fatal_exit.h"
#include "host/host_api.h"

namespace kov::pat {

// No exception may reach the application, which may be written in C. Work that throws one gives an error report and 0.
template <typename Work>
auto ContainExceptions(const Work& work) noexcept {
  try {
    return ExitOnExhaustedMemory(work);
  } catch (const std::exception&) {
    HostReportError(ErrorCode::kOperation, L"The operation could not be completed.");
    return decltype(work())();
  }
}

template <typename Op, typename Params = typename Op::Params>
class Frame;

template <typename Op, typename... Kinds>
class Frame<Op, ParamList<Kinds...>> {
  // Whether kOptional lists the member just when the operation has it.
  static constexpr bool IsListedAsItIs(OptionalMember member, bool isPresent) {
    return IsListed(Op::kOptional, member) == isPresent;
  }
  static constexpr bool kHasCheck = requires { &Op::Check; };
  static constexpr bool kHasCheckSafety = requires { &Op::CheckSafety; };
  static constexpr bool kHasAdjust = requires { &Op::Adjust; };
  static constexpr bool kHasReturns = requires { typename Op::Returns; };
  static_assert(
      requires { Op::kOptional; }, "An operation lists its optional members in kOptional.");
  static_assert(IsListedAsItIs(OptionalMember::kCheck, kHasCheck), "kOptional differs from the members: Check");
  static_assert(IsListedAsItIs(OptionalMember::kCheckSafety, kHasCheckSafety),
                "kOptional differs from the members: CheckSafety");
  static_assert(IsListedAsItIs(OptionalMember::kAdjust, kHasAdjust), "kOptional differs from the members: Adjust");
  static_assert(IsListedAsItIs(OptionalMember::kReturns, kHasReturns), "kOptional differs from the members: Returns");

 public:
  static int64_t RunDirectly(typename Kinds::Value... args) {
    const DirectCallScope call;
    return (IsLive<Kinds>(args) && ...) ? RunIfAccepted(false, args...) : 0;
  }

  static int64_t RunRecorded(typename Kinds::Value... args) {
    const CallRecordFrame frame(Describe(args...));
    int index = 0;
    (Add<Kinds>(frame.Record(), ++index, args, args...), ...);
    int64_t returned = 0;
    if constexpr (kHasReturns) Op::Returns::Add(frame.Record(), kReturnSlot, &returned);
    HostCallExecute(frame.Record());
    return returned;
  }

  static int64_t Unpack(CallRecord* record) {
    const auto run = [&](auto... args) { return RunIfAccepted(HostCallCheckArgs(record), args...); };
    const int64_t returned = std::apply(run, Arguments(record));
    if constexpr (kHasReturns) AlsoStore(Op::Returns::Get(record, kReturnSlot), returned);
    return returned;
  }

  static std::tuple<typename Kinds::Value...> Arguments(const CallRecord* record) {
    return ArgumentsAt(record, std::make_integer_sequence<int, sizeof...(Kinds)>());
  }

 private:
  static constexpr int kReturnSlot = sizeof...(Kinds) + 1;

  template <int... Indexes>
  static auto ArgumentsAt(const CallRecord* record, std::integer_sequence<int, Indexes...>) {
    return std::tuple<typename Kinds::Value...>(Kinds::Get(record, Indexes + 1)...);
  }

  static CallDescription Describe([[maybe_unused]] typename Kinds::Value... args) {
    const uint32_t countWord = kHasReturns ? kReturnSlot + kHasReturnSlot : sizeof...(Kinds);
    CallDescription description{Op::kOperation.name, countWord, Op::kOperation.twin, Op::kOperation.opcode, K_DEFAULT};
    if constexpr (kHasAdjust) Op::Adjust(description, args...);
    return description;
  }

  template <typename Kind>
  static void Add(CallRecord* record, int index, [[maybe_unused]] typename Kind::Value value,
                  [[maybe_unused]] typename Kinds::Value... args) {
    if constexpr (requires { &Kind::AddGiven; }) {
      Kind::AddGiven(record, index, args...);
    } else {
      Kind::Add(record, index, value);
    }
  }

  // On the recorded road the host makes the same check.
  template <typename Kind>
  static bool IsLive([[maybe_unused]] typename Kind::Value value) {
    if constexpr (requires { &Kind::IsLive; }) return Kind::IsLive(value);
    return true;
  }

  static Refusal Verdict([[maybe_unused]] bool isChecking, [[maybe_unused]] typename Kinds::Value... args) {
    if constexpr (kHasCheck) {
      if (const Refusal refusal = isChecking ? Op::Check(args...) : Refusal()) return refusal;
    }
    if constexpr (kHasCheckSafety) return Op::CheckSafety(args...);
    return {};
  }

  static int64_t RunIfAccepted(bool isChecking, typename Kinds::Value... args) noexcept {
    return ContainExceptions([&]() -> int64_t {
      if (Verdict(isChecking, args...).Report()) return 0;
      if constexpr (kHasReturns) {
        return Op::Run(args...);
      } else {
        Op::Run(args...);
        return 0;
      }
    });
  }
};

// The body of an export. Returns what Run gave, or 0.
template <typename Op, typename... Args>
int64_t Invoke(Args... args) {
  return HostInquire(CallItem::kRunsDirectly) ? Frame<Op>::RunDirectly(args...) : Frame<Op>::RunRecorded(args...);
}

// The body of a twin.
template <typename Op>
int64_t Unpack(CallRecord* record) {
  return Frame<Op>::Unpack(record);
}

// The same for an operation that is made of other calls.
template <typename Op>
int64_t UnpackComposite(CallRecord* record) {
  const Setting1607Guard hidesInnerCalls;
  return Unpack<Op>(record);
}

}  // namespace kov::pat
