// The verdict of an argument check.
#pragma once

#include <initializer_list>

#include "host/host_api.h"

namespace kov::pat {

// Empty when the arguments are accepted; otherwise the message of an ErrorCode::kInvalidParameter.
class [[nodiscard]] Refusal {
 public:
  Refusal() = default;

  // The message must outlive the refusal.
  static Refusal InvalidParameter(const wchar_t* message) { return Refusal(message); }

  explicit operator bool() const { return message_ != nullptr; }

  // The same verdict, to be reported even if an earlier error of the call is pending.
  Refusal Overriding() const {
    Refusal copy = *this;
    copy.overrides_ = true;
    return copy;
  }

  // Returns whether there was something to report.
  bool Report() const {
    if (message_ == nullptr) return false;
    if (overrides_) HostClearError();
    HostReportError(ErrorCode::kInvalidParameter, message_);
    return true;
  }

 private:
  explicit Refusal(const wchar_t* message) : message_(message) {}

  const wchar_t* message_ = nullptr;
  bool overrides_ = false;
};

inline Refusal Require(bool holds, const wchar_t* message) {
  return holds ? Refusal() : Refusal::InvalidParameter(message);
}

// All the checks have been made by then, so none may rely on an earlier one having passed.
inline Refusal FirstRefusal(std::initializer_list<Refusal> verdicts) {
  for (const Refusal& verdict : verdicts) {
    if (verdict) return verdict;
  }
  return {};
}

}  // namespace kov::pat
