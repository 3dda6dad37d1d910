// From exact sums to stored scores. The order of the operations fixes every bit of a result: do not rearrange them.
#pragma once

#include <smmintrin.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "kernels_windowed/sums_engine.h"

namespace kov::pat {
namespace {

// A score kind together with its sub-kind.
enum class Formula { kCoefficient, kSquared, kPositiveCoefficient, kPositiveSquared, kCovariance };

// All that makes the kernels of one family store other values than those of the next.
struct FamilyRules {
  bool fusesTerms;               // the numerator and the image term each end in a fused multiply-add
  bool scalesByReciprocal;       // squared scores divide by T * (1 / scale), not by T / scale
  bool saturatesCovarianceBits;  // a 16-bit covariance is min(its low 16 bits, 32767), not its low 16 bits
};

// `Family` gives Isa, Sum and kRules. Both the construction and Finish need rounding to nearest.
template <typename Family, ScoreElement Element, Formula kFormula>
class ScoreFinisher final : public StripFinisher<typename Family::Sum> {
  using Doubles = typename Family::Isa::Doubles;
  using Sum = typename Family::Sum;

 public:
  ScoreFinisher(const WindowedRequest<Element>& request, int64_t firstRow)
      : rows_(request.result.Row(firstRow)),
        pitch_(request.result.pitch),
        pixelCount_(Doubles::Broadcast(static_cast<double>(request.model.pixelCount))),
        modelSum_(Doubles::Broadcast(request.model.modelSum)),
        modelFactor_(Doubles::Broadcast(ModelFactor(request))),
        scale_(Doubles::Broadcast(request.scale)) {}

  void Finish(const StripSums<Sum>& strip) const override {
    Element scores[kMaxStripWidth];
    for (int64_t i = 0; i < strip.count; i += kLanes) {
      const auto elements = Narrow(Score(strip, i));
      std::memcpy(scores + i, &elements, kLanes * sizeof(Element));
    }
    std::memcpy(rows_ + strip.y * pitch_ + strip.x, scores, strip.count * sizeof(Element));
  }

 private:
  using Reals = typename Doubles::Real;
  static constexpr int64_t kLanes = Doubles::kLanes;
  static constexpr FamilyRules kRules = Family::kRules;
  static constexpr bool kIsScaled = std::is_same_v<Element, uint16_t>;
  static constexpr bool kIsSquared = kFormula == Formula::kSquared || kFormula == Formula::kPositiveSquared;
  static constexpr bool kIsPositiveOnly =
      kFormula == Formula::kPositiveCoefficient || kFormula == Formula::kPositiveSquared;

  // Squared scores fold the scale into the model's term, which saves a multiplication at every position.
  static double ModelFactor(const WindowedRequest<Element>& request) {
    const double term = request.model.modelTerm;
    if constexpr (!kIsSquared || !kIsScaled) return term;
    return kRules.scalesByReciprocal ? term * (1 / request.scale) : term / request.scale;
  }

  Reals Score(const StripSums<Sum>& strip, int64_t i) const {
    const Reals sum = Doubles::Load(strip.sums + i);
    const Reals numerator = Numerator(sum, Doubles::Load(strip.crossSums + i));
    if constexpr (kFormula == Formula::kCovariance) return numerator;
    if (kIsPositiveOnly && !Doubles::AnyPositive(numerator)) return Reals{};
    const Reals score = Normalize(numerator, ImageTerm(sum, Doubles::Load(strip.squares + i)));
    if constexpr (kIsPositiveOnly) return numerator > 0 ? score : Reals{};
    return score;
  }

  Reals Numerator(Reals sum, Reals crossSum) const {
    if constexpr (kRules.fusesTerms) return Doubles::FusedMinusProduct(pixelCount_ * crossSum, sum, modelSum_);
    return pixelCount_ * crossSum - sum * modelSum_;
  }

  Reals ImageTerm(Reals sum, Reals squares) const {
    if constexpr (kRules.fusesTerms) {
      const Reals term = Doubles::FusedProductMinus(squares, pixelCount_, sum * sum);
      // Only one of the two products is rounded, which can take a huge flat window below zero.
      if constexpr (std::is_same_v<Sum, uint64_t>) return Doubles::PositiveOrZero(term);
      return term;
    }
    return pixelCount_ * squares - sum * sum;
  }

  Reals Normalize(Reals numerator, Reals imageTerm) const {
    if constexpr (kIsSquared) return DivideUnlessByZero(numerator * numerator, imageTerm * modelFactor_);
    return DivideUnlessByZero(kIsScaled ? numerator * scale_ : numerator,
                              Doubles::SquareRoot(imageTerm * modelFactor_));
  }

  static Reals DivideUnlessByZero(Reals dividend, Reals divisor) {
    const Reals quotient = dividend / divisor;
    return divisor != 0 ? quotient : Reals{};
  }

  // The elements come out in the lowest lanes. A score that no 32-bit integer holds, or a NaN, counts as -2^31.
  static auto Narrow(Reals scores) {
    if constexpr (std::is_same_v<Element, float>) {
      return Doubles::RoundToFloats(scores);
    } else if constexpr (kFormula == Formula::kCovariance) {
      const __m128i lowBits = _mm_and_si128(Doubles::Round(scores), _mm_set1_epi32(UINT16_MAX));
      return kRules.saturatesCovarianceBits ? Doubles::PackToWords(lowBits) : _mm_packus_epi32(lowBits, lowBits);
    } else {
      return Doubles::PackToWords(Doubles::Round(scores));
    }
  }

  Element* rows_;
  int64_t pitch_;
  Reals pixelCount_;
  Reals modelSum_;
  Reals modelFactor_;
  Reals scale_;
};

}  // namespace
}  // namespace kov::pat
