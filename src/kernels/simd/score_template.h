// From the three sums of a position to its score.
#pragma once

#include <cstdint>

#include "kernels/simd/row_kernels.h"
#include "kernels/simd/sse2_traits.h"

namespace kov::pat {
namespace {

enum class Rounding { kTruncate, kHalfUp, kCurrentMode };

// All that tells one vector member's scores from another's.
struct ScoreRule {
  Rounding rounding;
  int16_t limit;
  bool fused = false;
};

// The rule by which a search scores single positions.
inline constexpr ScoreRule kHalfUpRule{.rounding = Rounding::kHalfUp, .limit = INT16_MAX};

template <typename Lanes, ScoreRule kRule>
class Scorer {
  using Real = typename Lanes::Real;

 public:
  explicit Scorer(const ModelConstants& model)
      : n_(Lanes::Broadcast(model.pixelCount)), sum_(Lanes::Broadcast(model.sum)), k_(Lanes::Broadcast(model.k)) {}

  // A flat window gives 0/0 or x/0, which converts to INT32_MIN and so ends as 0.
  template <typename Sum>
  [[gnu::always_inline]] void Score(const ScoreRow<Sum>& row, int64_t x) const {
    const Real s1 = Lanes::Load(row.s1 + x);
    const Real numerator = Lanes::PositiveOrZero(Covariance(s1, Lanes::Load(row.s12 + x)));
    const Real quotient = numerator * numerator / (Variance(s1, Lanes::Load(row.s2 + x)) * k_);
    const __m128i words = Lanes::PackToWords(ToIntegers(quotient));
    Lanes::StoreWords(row.scores + x, _mm_min_epi16(_mm_max_epi16(words, Sse2::Zero()), _mm_set1_epi16(kRule.limit)));
  }

 private:
  Real Covariance(Real s1, Real s12) const {
    if constexpr (kRule.fused) return Lanes::FusedMinusProduct(n_ * s12, s1, sum_);
    return n_ * s12 - s1 * sum_;
  }

  Real Variance(Real s1, Real s2) const {
    if constexpr (kRule.fused) return Lanes::FusedProductMinus(n_, s2, s1 * s1);
    return n_ * s2 - s1 * s1;
  }

  static auto ToIntegers(Real quotient) {
    if constexpr (kRule.rounding == Rounding::kTruncate) {
      return Lanes::Truncate(quotient);
    } else if constexpr (kRule.rounding == Rounding::kHalfUp) {
      return Lanes::Truncate(quotient + Lanes::Broadcast(0.5));
    } else {
      return Lanes::Round(quotient);
    }
  }

  Real n_;
  Real sum_;
  Real k_;
};

// TailLanes scores the last group of the row where that is only half a vector of Lanes.
template <ScoreRule kRule, typename Sum, typename Lanes, typename TailLanes = Lanes>
void ScorePositions(const ScoreRow<Sum>& sums, const ModelConstants& model) {
  const ScoreRow<Sum> row = sums;  // A copy, which the compiler knows that no store of scores changes.
  const int64_t end = (row.count + kMapRowGroup - 1) / kMapRowGroup * kMapRowGroup;
  const Scorer<Lanes, kRule> scorer(model);
  int64_t x = 0;
  for (; x + Lanes::kLanes <= end; x += Lanes::kLanes) scorer.Score(row, x);
  if (x < end) Scorer<TailLanes, kRule>(model).Score(row, x);
}

}  // namespace
}  // namespace kov::pat
