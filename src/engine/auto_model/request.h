// What a caller asks of the automatic model selection.
#pragma once

#include <algorithm>
#include <cstdint>

#include "host/host_api.h"
#include "kov/kpat.h"

namespace kov::pat {

// A sum of K_PICK_ values and, with K_PICK_SEVERAL, a number of models.
class PickMode {
 public:
  explicit PickMode(int64_t word) : word_(word) {}

  // As given, so it may be 0.
  int64_t Count() const { return AsksForSeveral() ? word_ & kCountBits : 1; }
  int64_t ModelsWanted() const { return std::max<int64_t>(Count(), 1); }
  bool IsTraced() const { return (word_ & K_PICK_TRACE) != 0; }
  bool IsFullSize() const { return (Resolution() & ~kCountBits) == K_PICK_FULL_SIZE; }

  // Whether the word has one of the documented forms.
  bool IsValid() const {
    return Resolution() == K_DEFAULT || Resolution() == K_PICK_REDUCED || Resolution() == K_PICK_FULL_SIZE;
  }
  // Whether it has a bit that no mode has.
  bool HasStrayBits() const {
    return (Resolution() & ~(K_DEFAULT | K_PICK_REDUCED | K_PICK_FULL_SIZE | kCountBits)) != 0;
  }

 private:
  static constexpr int64_t kCountBits = 0xFFF;

  bool AsksForSeveral() const { return (word_ & K_PICK_SEVERAL) != 0; }
  int64_t Resolution() const { return word_ & ~(K_PICK_TRACE | (AsksForSeveral() ? K_PICK_SEVERAL | kCountBits : 0)); }

  int64_t word_;
};

struct AutoModelRequest {
  KovId system = K_DEFAULT;
  PixelSize size;               // one that a model can have
  int64_t radiusX = K_DEFAULT;  // how far the pattern may move: not negative, or K_DEFAULT for anywhere
  int64_t radiusY = K_DEFAULT;
  int64_t modelType = K_MODEL_CLASSIC;
  PickMode mode{K_DEFAULT};
};

}  // namespace kov::pat
