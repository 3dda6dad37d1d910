// How a numeric operation ended.
#pragma once

namespace kov::pat {

enum class NumericStatus {
  kOk = 0,
  kNoConvergence = 2,  // an iteration reached its limit, or met values that are not finite
  kDegenerate = 2,     // the same code, from operations that do not iterate
  kSingular = 6,       // the system is singular, or holds values that are not finite
  kNotPositiveDefinite = 10,
};

}  // namespace kov::pat
