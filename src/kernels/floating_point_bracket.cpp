/*
 * Works on the calling thread's SSE control and status register, MXCSR. The setters read, modify
 * and write it, so bits they do not name keep their values, and the brackets save the caller's
 * control bits on entry and put them back on exit.
 */
#include "kernels/floating_point_bracket.h"

#include <xmmintrin.h>

namespace kov::pat {

using namespace float_bits;

uint32_t ReadFloatStatus() { return _mm_getcsr() & kStatusFlags; }

uint32_t ClearFloatStatus() {
  const uint32_t control = _mm_getcsr();
  _mm_setcsr(control & ~kStatusFlags);
  return control & kStatusFlags;
}

uint32_t SaveExceptionMasks() { return _mm_getcsr() & kExceptionMasks; }

void SetExceptionMasks(uint32_t masks) { _mm_setcsr((_mm_getcsr() & ~kStatusFlags) | (masks & kExceptionMasks)); }

void RestoreExceptionMasks(uint32_t saved) {
  _mm_setcsr((_mm_getcsr() & ~(kStatusFlags | kExceptionMasks)) | (saved & kExceptionMasks));
}

void FloatingPointBracket::Open() {
  savedControl_ = _mm_getcsr() & (kExceptionMasks | kRoundingMode);
  SetExceptionMasks(kInvalidAndDivideMasks);
  _mm_setcsr(_mm_getcsr() & ~kRoundingMode);
}

void FloatingPointBracket::Close() const {
  RestoreExceptionMasks(savedControl_);
  // RestoreExceptionMasks drops the rounding bits of savedControl_, so they need this second
  // write.
  _mm_setcsr((_mm_getcsr() & ~kRoundingMode) | (savedControl_ & kRoundingMode));
}

RoundToNearestBracket::RoundToNearestBracket() : savedControl_(_mm_getcsr()) {
  _mm_setcsr((savedControl_ & ~kRoundingMode) | kInvalidAndDivideMasks);
}

RoundToNearestBracket::~RoundToNearestBracket() {
  // The other four flags survive, whether raised before or inside the scope, because the
  // constructor kept them.
  _mm_setcsr((savedControl_ & ~kStatusFlags) | (ReadFloatStatus() & ~kInvalidAndDivideFlags));
}

}  // namespace kov::pat
