// Must not compile: the check is misspelt, so it would never run.

#include "api/frame/invoke.h"

namespace kov::pat {
namespace {

struct Misspelt {
  static constexpr Operation kOperation{L"Misspelt", 0, nullptr};
  using Params = ParamList<Int32>;
  static constexpr OptionalMember kOptional = OptionalMember::kCheck;

  static Refusal Chek(int64_t value) { return Require(value > 0, L"Positive values only."); }
  static void Run(int64_t) {}
};

}  // namespace

int64_t RunMisspelt(int64_t value) { return Invoke<Misspelt>(value); }

}  // namespace kov::pat
