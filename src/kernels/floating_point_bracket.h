// Scopes in which a score may be 0/0 or x/0, whatever exceptions the application has unmasked on its thread.
//
// The compiler may move arithmetic across a change of the control register, so put a bracket round a call that is not
// inlined, not round the arithmetic itself.
#pragma once

#include <cstdint>

namespace kov::pat {

// Bits of the vector unit's control and status register.
namespace float_bits {
inline constexpr uint32_t kStatusFlags = 0x003F;
inline constexpr uint32_t kInvalidAndDivideFlags = 0x0005;
inline constexpr uint32_t kExceptionMasks = 0x1F80;
inline constexpr uint32_t kInvalidAndDivideMasks = 0x0280;
inline constexpr uint32_t kRoundingMode = 0x6000;  // 0 rounds to nearest
}  // namespace float_bits

uint32_t ReadFloatStatus();
uint32_t ClearFloatStatus();  // returns the flags that were set
uint32_t SaveExceptionMasks();
void SetExceptionMasks(uint32_t masks);      // clears the status flags, then adds the masks
void RestoreExceptionMasks(uint32_t saved);  // clears the status flags, then puts all six masks back

// Masks the invalid-operation and divide-by-zero exceptions and rounds to nearest for its lifetime, so that a score
// computed on the caller's thread equals one computed on a worker. Afterwards the caller's masks and rounding mode are
// back and no status flag is set, not even one that the caller had raised before.
class FloatingPointBracket {
 public:
  FloatingPointBracket() { Open(); }
  ~FloatingPointBracket() { Close(); }
  FloatingPointBracket(const FloatingPointBracket&) = delete;
  FloatingPointBracket& operator=(const FloatingPointBracket&) = delete;

 private:
  void Open();
  void Close() const;

  uint32_t savedControl_ = 0;
};

// Masks the same two exceptions and rounds to nearest for its lifetime. Afterwards their two status flags are clear.
class RoundToNearestBracket {
 public:
  RoundToNearestBracket();
  ~RoundToNearestBracket();
  RoundToNearestBracket(const RoundToNearestBracket&) = delete;
  RoundToNearestBracket& operator=(const RoundToNearestBracket&) = delete;

 private:
  uint32_t savedControl_;
};

}  // namespace kov::pat
