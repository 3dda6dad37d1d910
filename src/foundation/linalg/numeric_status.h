// How a numeric operation ended.
#pragma once

namespace kov::pat {

enum class NumericStatus {
  kOk = 0,
  kNoConvergence = 2,  // an iteration reached its limit, or the input gives it nothing to work on
  kSingular = 6,       // the system is singular, or holds values that are not finite
  kNotPositiveDefinite = 10,
};

}  // namespace kov::pat
